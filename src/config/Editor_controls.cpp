/*
 * Builds one static table describing every editor control: its kind, page, label number, captions,
 * item lists, ranges and start-up state. The helpers check, radio, combo and spin each fill the
 * fields their kind uses. advanced_page and configuration_page list their controls in display
 * order, and all_controls joins them, disables the configuration page, then appends the
 * address-page and top-panel combo boxes. editor_controls builds this table once, on its first
 * call, and keeps it for the rest of the program. Editor_model numbers its states by position in
 * this table, so the order here fixes every control's index.
 */
#include "config/Editor_controls.hpp"

#include "config/KRV58_flash_config.hpp"

#include <algorithm>

namespace kw {
namespace {

using P = Editor_page;

// The braces fill the first three members of Control_info (name, kind, page) in declaration order,
// so reordering those members would break all four helpers.
Control_info check(std::string name, P page, int number, std::string caption, bool checked = false)
{
    Control_info c{std::move(name), Control_kind::check_box, page};
    c.number = number;
    c.caption = std::move(caption);
    c.checked = checked;
    return c;
}

// group ties the radio button to its siblings: Editor_model::set_checked unticks every other radio
// button with the same group string, on any page.
Control_info radio(std::string name, P page, int number, std::string caption, std::string group,
                   bool checked = false)
{
    Control_info c{std::move(name), Control_kind::radio_button, page};
    c.number = number;
    c.caption = std::move(caption);
    c.group = std::move(group);
    c.checked = checked;
    return c;
}

// item_index is the start-up selection; -1 would mean no selection, and
// Editor_model::set_item_index turns any out-of-range index into -1.
Control_info combo(std::string name, P page, int number, std::string caption, std::vector<std::string> items,
                   int item_index, std::string note = {})
{
    Control_info c{std::move(name), Control_kind::combo_box, page};
    c.number = number;
    c.caption = std::move(caption);
    c.note = std::move(note);
    c.items = std::move(items);
    c.item_index = item_index;
    return c;
}

// value is stored unclamped here, so a start-up value must already lie in [minimum, maximum]; only
// later setting through Editor_model::set_value clamps.
Control_info spin(std::string name, P page, int number, std::string caption, std::string note, long minimum,
                  long maximum, long value)
{
    Control_info c{std::move(name), Control_kind::spin_edit, page};
    c.number = number;
    c.caption = std::move(caption);
    c.note = std::move(note);
    c.minimum = minimum;
    c.maximum = maximum;
    c.value = value;
    return c;
}

// One item per entry of krv58::smoke_profiles, in table order, so an item index is the position of
// its profile in that table.
std::vector<std::string> profile_items()
{
    std::vector<std::string> items;
    for (const auto& p : krv58::smoke_profiles)
        items.emplace_back(p.caption);
    return items;
}

// Copies pwm_choices in order, so the combo box's item index equals the choice's position in that
// list.
std::vector<std::string> pwm_items()
{
    return {krv58::pwm_choices.begin(), krv58::pwm_choices.end()};
}

// Captions shared by the advanced and configuration pages, so the two copies of a control always
// show the same text.
const char* const wz_nc_text = "WZ NC (W zasilane podczas dozoru)";
const char* const wz_no_text = "WZ NO (W zasilane podczas alarmu)";
const char* const lock_text = "Alarm zatrzaskowy (praca dwustanowa z zatrzaskiem alarmu)";
const char* const reset_text =
    "Alarm kasowalny (po ustąpieniu przyczyny alarmu następuje samoczynny powrót do stanu dozorowania)";
const char* const relay_text = "Praca przekaźnika (steruj przekaźnikiem podczas alarmu)";
const char* const nc_text = "Przekaźnik w trybie NC (stałe 10mA)";
const char* const no_text = "Przekaźnik w trybie NO (10mA podczas alarmu)";
const char* const blink_text = "Sygnalizuj stan dozorowania (jedno mignięcie na 6s)";
const char* const dust_text = "Sygnalizuj stan zabrudzenia (dwa mignięcia na 6s) ";
const char* const malfunction_text = "Sygnalizuj stan awarii i zabrudzenia krytycznego  (trzy mignięcia na 6s) ";
const char* const autocompensation_text = "Stosuj autokompensacje zapylenia";
const char* const profile_caption = "Profil detekcji dymu";

// Some label numbers repeat (21, 23, 32) where two controls share one label. Exactly one radio
// button per group starts ticked: WZ_NO in "wz", lock in "alarm", NO in "relay" and
// read_on_connect in "on_connect". The spin ranges and defaults come from the krv58 limits, with
// ST starting at its minimum and HC at 0.
std::vector<Control_info> advanced_page()
{
    const P a = P::advanced;
    return {
        check("CheckBox_optic", a, 1, "Optyczna (wykrywanie dymu - sensor aktywny)"),
        check("CheckBox_autocompensation", a, 2, autocompensation_text),
        combo("ComboBox_smoke_profile", a, 3, profile_caption, profile_items(), 0),
        check("CheckBox_thermic", a, 4,
              "Termiczna (wykrywanie wzrostu i przekroczenia temperatury - sensor aktywny)"),
        check("CheckBox_inhibit_dynamic_temp", a, 5,
              "Wykrywanie wzrostu temperatury dopiero po wczesniejszym ustabilizowaniu temperatury"),
        check("CheckBox_inhibit_static_temp", a, 6,
              "Wykrywanie przekroczenia temperatury dopiero po wczesniejszym ustabilizowaniu temperatury"),
        check("CheckBox_disable_dynamic_temp", a, 7, "Całkowite wyłączenie wykrywanie wzrostu temperatury "),
        check("CheckBox_disable_static_temp", a, 8, "Całkowite wyłączenie wykrywanie przekroczenia temperatury "),
        check("CheckBox_ROP", a, 9, "Używaj wejścia ROP (odpowiedź + zgłaszanie alarmu)"),
        spin("CSpinEdit_rop_ans", a, 10, "ROP ANS", "- poziom napięcia dla odpowiedzi ROP", krv58::ANS_min,
             krv58::ANS_max, krv58::ANS_default),
        spin("CSpinEdit_rop_alm", a, 11, "ROP ALM", "- poziom napięcia dla alarmu ROP", krv58::ALM_min,
             krv58::ALM_max, krv58::ALM_default),
        check("CheckBox_const_add_10m", a, 12, "Stały dodatkowy prąd czujki +10mA"),
        check("CheckBox_const_add_20m", a, 13, "Stały dodatkowy prąd czujki +20mA"),
        check("CheckBox_iso_active", a, 14, "Opcja izolatora ISO_APC (Auto Power Connect)"),
        check("CheckBox_save_events", a, 15, "Zapis zdarzeń w pamięcie czujki"),
        check("CheckBox_overwrite", a, 16, "Nadpisywanie zdarzeń w pamięci "),
        check("CheckBox_show_low_voltage", a, 17, "Diagnostyka zasilania (zapis dodatkowych zdarzeń + sygnalizacja)"),
        check("CheckBox_keep_scan", a, 18,
              "Podtrzymanie SCAN (możliwość komunikacji po upływie czasu ST [domyślnie 10s] dla czujek W i K)"),
        radio("RadioButton_WZ_NC", a, 19, wz_nc_text, "wz"),
        radio("RadioButton_WZ_NO", a, 20, wz_no_text, "wz", true),
        combo("ComboBox_address_1", a, 21, "Adres podstawowy", address_items(), 0),
        check("CheckBox_address_increment", a, 21, "Zwiększ przy podłączeniu"),
        combo("ComboBox_address_2", a, 22, "Adres dodatkowy", address_items(), 0,
              "UWAGA! Adres dodatkowy musi być większy niż adres podstawowy!"),
        check("CheckBox_main_adr_WEL", a, 23, "Adres podstawowy pracuje w centrali WEL36"),
        check("CheckBox_aux_adr_WEL", a, 23, "Adres dodatkowy pracuje w centrali WEL36"),
        radio("RadioButton_lock", a, 24, lock_text, "alarm", true),
        radio("RadioButton_reset", a, 25, reset_text, "alarm"),
        spin("CSpinEdit_hc", a, 26, "HC",
             "- licznik powstrzymania przekazania alarmu do WEL36 przy jednoczesnej sygnalizacji alarmu przez "
             "czujkę",
             0, krv58::HC_max, 0),
        check("CheckBox_con", a, 27,
              "Koniunkcja (alarm zatrzaskowy gdy wystąpi jednocześnie wykrycie dymu i ciepła - opcja niezalecana)"),
        check("CheckBox_ar_mode", a, 28, "Tryb AR (impulsowa sygnalizacja alarmu 1s/6s)"),
        check("CheckBox_relay", a, 29, relay_text),
        radio("RadioButton_NC", a, 30, nc_text, "relay"),
        radio("RadioButton_NO", a, 31, no_text, "relay", true),
        check("CheckBox_alarm_add_10m", a, 32, "Dodatkowy prąd alarmu +10mA"),
        combo("ComboBox_PWM", a, 32, "Procent obciążenia:", pwm_items(), 0),
        check("CheckBox_alarm_add_20m", a, 33, "Dodatkowy prąd alarmu +20mA"),
        check("CheckBox_blink", a, 34, blink_text),
        check("CheckBox_dust", a, 35, dust_text),
        check("CheckBox_malfunction", a, 36, malfunction_text),
        check("CheckBox_diff_alarm", a, 37,
              "Rozróżniaj źródło alarmu (dym - światło ciągłe, ciepło - miganie naprzemienne)"),
        check("CheckBox_const_current", a, 38,
              "Stały prąd LED podczas alarmowania (zarówno dla światła ciągłego jak i migania oraz dla WZ w WEL)"),
        check("CheckBox_wz_lw", a, 39, "Tryb WZ LW (sterowanie WZ tak jak przekaźnik w LW dla WEL36)"),
        check("CheckBox_W_always_ON", a, 40, "Wyjście W zawsze włączone (niezależnie od opcji  WZ NC/NO)"),
        check("CheckBox_lpm", a, 41, "Tryb LPM"),
        combo("ComboBox_mode", a, 42, "Tryb pracy czujki",
              {"A - czujka adresowalna + izolator zwarć", "W - czujka do systemów alarmowych",
               "K - czujka konwencjonalna"},
              0),
        spin("CSpinEdit_st", a, 43, "ST",
             "- licznik podtrzymania skanu od ostatniej poprawnej ramki danych (jeśli wyłączone stałe "
             "podtrzymanie)",
             krv58::ST_min, krv58::ST_max, krv58::ST_min),
        // Working options, without label numbers.
        radio("RadioButton_read_on_connect", a, 0, "Odczytaj konfiguracje przy podłączeniu", "on_connect", true),
        radio("RadioButton_send_on_connect", a, 0, "Wyślij konfiguracje przy podłączeniu", "on_connect"),
        radio("RadioButton_no_action", a, 0, "Brak akcji", "on_connect"),
        check("CheckBox_read_dust", a, 0, "Odczytuj zabrudzenie (tylko dongle 12V/24V)"),
        check("CheckBox_ignore_temperature", a, 0, "Ignoruj temperaturę"),
        spin("CSpinEdit_CL", a, 0, "CMPL", "", 1, 31, 2),
        check("CheckBox_auto_cmpl", a, 0, "Auto CMPL", true),
        check("CheckBox_ignore_crc", a, 0, "Ignoruj CRC"),
    };
}

// Uses its own group names ("wz2", "alarm2", "relay2"). Because set_checked clears a whole group
// across all pages, ticking a radio button here therefore never unticks its partner on the
// advanced page.
std::vector<Control_info> configuration_page()
{
    const P c = P::configuration;
    return {
        check("CheckBox_optic2", c, 1, "Optyczna (wykrywanie dymu)"),
        check("CheckBox_autocompensation2", c, 2, autocompensation_text),
        combo("ComboBox_smoke_profile2", c, 3, profile_caption, profile_items(), 0),
        check("CheckBox_thermic2", c, 4, "Termiczna (wykrywanie wzrostu temperatury)"),
        radio("RadioButton_WZ_NC2", c, 5, wz_nc_text, "wz2"),
        radio("RadioButton_WZ_NO2", c, 6, wz_no_text, "wz2", true),
        combo("ComboBox_address_1_2", c, 7, "Adres podstawowy", address_items(), 0),
        combo("ComboBox_address_2_2", c, 8, "Adres dodatkowy ", address_items(), 0),
        radio("RadioButton_lock2", c, 9, lock_text, "alarm2", true),
        radio("RadioButton_reset2", c, 10, reset_text, "alarm2"),
        check("CheckBox_relay2", c, 11, relay_text),
        radio("RadioButton_NC2", c, 12, nc_text, "relay2"),
        radio("RadioButton_NO2", c, 13, no_text, "relay2", true),
        check("CheckBox_blink2", c, 14, blink_text),
        check("CheckBox_dust2", c, 15, dust_text),
        check("CheckBox_malfunction2", c, 16, malfunction_text),
    };
}

// Order matters: advanced, configuration, address, then top panel. Editor_model relies on it for
// its state indexes, and name lookup keeps the first of any duplicate name.
std::vector<Control_info> all_controls()
{
    auto all = advanced_page();
    for (auto& c : configuration_page()) {
        c.enabled = false; // until the first successful read
        all.push_back(std::move(c));
    }
    // The address-page copies are appended without disabling them, unlike the configuration page.
    all.push_back(combo("ComboBox_address_1_3", P::address, 1, "1.", address_items(), 0, "Adres czujki"));
    all.push_back(combo("ComboBox_address_2_3", P::address, 2, "2.", address_items(), 0, "Adres ROP"));
    // Starts on the last item, "Adres uniwersalny", which Editor_model::exchange_address maps to
    // universal_detector_address.
    all.push_back(combo("ComboBox_comm_adr", P::top_panel, 0, "", comm_address_items(), comm_address_universal));
    return all;
}

} // namespace

// Holds address_max + 1 decimal strings, so an item index equals the address it shows. The list is
// built once, on the first call.
const std::vector<std::string>& address_items()
{
    static const std::vector<std::string> items = [] {
        std::vector<std::string> v;
        for (int i = 0; i <= krv58::address_max; ++i)
            v.push_back(std::to_string(i));
        return v;
    }();
    return items;
}

// The universal entry sits right after the last address, at index address_max + 1.
// comm_address_universal must equal that index for exchange_address to recognise it.
const std::vector<std::string>& comm_address_items()
{
    static const std::vector<std::string> items = [] {
        auto v = address_items();
        v.emplace_back("Adres uniwersalny");
        return v;
    }();
    return items;
}

// The table is never changed after it is built, so pointers and references into it, such as the
// string_view keys Editor_model indexes by, stay valid for the rest of the program.
const std::vector<Control_info>& editor_controls()
{
    static const std::vector<Control_info> controls = all_controls();
    return controls;
}

// Linear search with an exact, case-sensitive comparison; it returns the first match, or null.
const Control_info* find_editor_control(std::string_view name)
{
    const auto& all = editor_controls();
    const auto it = std::find_if(all.begin(), all.end(), [&](const Control_info& c) { return c.name == name; });
    return it == all.end() ? nullptr : &*it;
}

} // namespace kw
