// Where the editor's values came from, and what a write may therefore send: a value
// read from a detector, named in a file or edited, never a start-up placeholder.
#include "config/Cfg_file.hpp"
#include "config/Editor_codec.hpp"
#include "config/Editor_unset_settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

namespace kw {

// gtest finds this overload through argument-dependent lookup in namespace kw, so a failing check
// on Value_origin prints a name. The array is indexed by the enumerator's integer value and must
// follow their order.
void PrintTo(Value_origin origin, std::ostream* out)
{
    constexpr const char* names[] = {"start_up", "detector", "file", "user"};
    *out << names[int(origin)];
}

namespace {

// A detector's configuration with a resettable alarm, relay NC and WZ NC, so that
// every radio group can be moved off what it holds.
KRV58_flash_config detector_config()
{
    KRV58_flash_config c;
    c.F3 = 0x4E21 | 0x0006 | 0x0010; // reset bits 1 and 2, relay NC bit 4
    c.A1 = 7;
    c.A2 = 8;
    c.F4 = 0x0A00 | 0x0001;           // WZ NC
    c.ANS = 10;
    c.ALM = 50;
    c.SP = 100;
    c.HC = 3;
    c.F5 = 0;
    c.ST = 10;
    return c;
}

using Step = std::function<void(Editor_model&)>;

Step decode() { return [](Editor_model& m) { decode_config(m, detector_config()); }; }
// The step keeps only the pointer, so the text must outlive it; every_line in the unset-settings
// test lives for the whole test.
Step load(const char* text) { return [text](Editor_model& m) { read_cfg_text(m, text); }; }
Step user(const char* name, int index) { return [name, index](Editor_model& m) { m.set_item_index(name, index); }; }

void run(Editor_model& m, const std::vector<Step>& steps)
{
    for (const auto& step : steps)
        step(m);
}

TEST(Value_origin, each_value_remembers_what_set_it_last)
{
    struct Case {
        const char* title;
        std::vector<Step> steps;
        const char* control;
        Value_origin expected;
    };
    // An origin belongs to the last thing that changed the value. A rule run by a file line gives
    // file origin to what it changes, such as the alarm box cleared by a constant current. A rule
    // that only enables a control, or a cleared radio button, leaves the other controls at
    // start_up. Decode fills only the advanced page; a page copy carries origins across,
    // placeholders included.
    const Case cases[] = {
        {"start-up", {}, "CheckBox_optic", Value_origin::start_up},
        {"decoded", {decode()}, "CheckBox_optic", Value_origin::detector},
        {"file line", {load("CKB#CheckBox_optic$C=true")}, "CheckBox_optic", Value_origin::file},
        {"edited after the read", {decode(), user("ComboBox_smoke_profile", 2)}, "ComboBox_smoke_profile",
         Value_origin::user},
        {"file line after the read", {decode(), load("SPE#CSpinEdit_hc$V=42")}, "CSpinEdit_hc",
         Value_origin::file},
        {"a file line that keeps the placeholder value still counts", {load("SPE#CSpinEdit_hc$V=0")},
         "CSpinEdit_hc", Value_origin::file},
        {"a constant current forces the alarm current off", {load("CKB#CheckBox_const_add_10m$C=true")},
         "CheckBox_alarm_add_10m", Value_origin::file},
        {"no constant current only enables the alarm current", {load("CKB#CheckBox_const_add_10m$C=false")},
         "CheckBox_alarm_add_10m", Value_origin::start_up},
        {"a load choice ticks the alarm current", {load("CMB#ComboBox_PWM$I=2")}, "CheckBox_alarm_add_10m",
         Value_origin::file},
        {"selecting a radio button settles its group", {load("RAB#RadioButton_lock$C=true")},
         "RadioButton_reset", Value_origin::file},
        {"clearing a radio button settles nothing else", {load("RAB#RadioButton_lock$C=false")},
         "RadioButton_reset", Value_origin::start_up},
        {"the read fills the advanced page only", {decode()}, "CheckBox_optic2", Value_origin::start_up},
        {"page copy carries the origin", {decode(), [](Editor_model& m) { m.copy_advanced_to_configuration(); }},
         "CheckBox_optic2", Value_origin::detector},
        // An address-page change copies both of its addresses: the untouched one is
        // still a placeholder, and so is the advanced page's copy of it.
        {"address page copies a placeholder", {decode(), user("ComboBox_address_1_3", 4)}, "ComboBox_address_2",
         Value_origin::start_up},
        {"address page after the read",
         {decode(), [](Editor_model& m) { m.show_addresses_on_address_page(); }, user("ComboBox_address_1_3", 4)},
         "ComboBox_address_2", Value_origin::detector},
        {"address increment keeps the origin",
         {load("CMB#ComboBox_address_1$I=5"), [](Editor_model& m) { m.advance_primary_address(); }},
         "ComboBox_address_1", Value_origin::file},
    };
    for (const Case& c : cases) {
        Editor_model m;
        run(m, c.steps);
        EXPECT_EQ(m.origin(c.control), c.expected) << c.title;
    }
}

TEST(Unset_settings, name_what_a_page_write_would_take_from_the_start_up_state)
{
    // Written from a start-up model, this text names enough controls that loading it back leaves
    // no advanced setting unset.
    const std::string every_line = write_cfg_text(Editor_model{});
    const std::vector<std::string> both_addresses{"1. Adres czujki", "2. Adres ROP"};
    struct Case {
        const char* title;
        std::vector<Step> steps;
        Editor_page page;
        std::size_t count;
        std::vector<std::string> some; // among the names
    };
    // unset_settings lists display names of the settings on a page that still hold start-up
    // values. One file line removes one name, 42 to 41, and a read clears the advanced page but
    // not the configuration page. CL is a working option and never counted.
    const Case cases[] = {
        {"advanced page at start-up", {}, Editor_page::advanced, 42,
         {"1. Optyczna (wykrywanie dymu - sensor aktywny)", "26. HC", "32. Procent obciążenia",
          "24. Alarm zatrzaskowy (praca dwustanowa z zatrzaskiem alarmu) / 25. Alarm kasowalny (po ustąpieniu "
          "przyczyny alarmu następuje samoczynny powrót do stanu dozorowania)"}},
        {"configuration page at start-up", {}, Editor_page::configuration, 13,
         {"1. Optyczna (wykrywanie dymu)", "7. Adres podstawowy", "8. Adres dodatkowy"}},
        {"address page at start-up", {}, Editor_page::address, 2, both_addresses},
        {"a one-line file", {load("SPE#CSpinEdit_hc$V=42")}, Editor_page::advanced, 41,
         {"4. Termiczna (wykrywanie wzrostu i przekroczenia temperatury - sensor aktywny)", "21. Adres podstawowy"}},
        {"a whole file", {load(every_line.c_str())}, Editor_page::advanced, 0, {}},
        {"a read", {decode()}, Editor_page::advanced, 0, {}},
        {"a read, then a one-line file", {decode(), load("SPE#CSpinEdit_hc$V=42")}, Editor_page::advanced, 0, {}},
        {"a read leaves the configuration page to its copy", {decode()}, Editor_page::configuration, 13, {}},
        {"one address chosen", {user("ComboBox_address_1_3", 4)}, Editor_page::address, 1, {"2. Adres ROP"}},
        {"working options are not sent", {decode(), load("SPE#CSpinEdit_CL$V=5")}, Editor_page::advanced, 0, {}},
    };
    for (const Case& c : cases) {
        Editor_model m;
        run(m, c.steps);
        const auto unset = unset_settings(m, c.page);
        EXPECT_EQ(unset.size(), c.count) << c.title;
        for (const auto& name : c.some)
            EXPECT_NE(std::find(unset.begin(), unset.end(), name), unset.end()) << c.title << ": " << name;
        // HC is listed only in the start-up advanced case, because each other advanced case either
        // reads or loads a value for hc.
        EXPECT_EQ(std::find(unset.begin(), unset.end(), "26. HC") != unset.end(),
                  c.page == Editor_page::advanced && c.count == 42)
            << c.title;
    }
}

// The list of encoded controls is what decides whether a write may go: a control
// the encoding reads but the list misses would let a placeholder through.
TEST(Encoded_controls, are_exactly_the_controls_that_change_the_encoding)
{
    const auto& encoded = encoded_controls();
    // Each advanced control is changed once from a decoded record, and the record must change
    // exactly when the control is listed in encoded_controls.
    for (const Control_info& c : editor_controls()) {
        if (c.page != Editor_page::advanced)
            continue;
        Editor_model m;
        decode_config(m, detector_config());
        const KRV58_flash_config before = encode_config(m);
        switch (c.kind) {
        case Control_kind::check_box: m.set_checked(c.name, !m.checked(c.name)); break;
        case Control_kind::radio_button:
            // Select it, or move the group off it when it is the one selected.
            if (m.checked(c.name)) {
                // Selecting each other member in turn moves the group off c; which member ends up
                // selected does not matter.
                for (const Control_info& other : editor_controls())
                    if (other.group == c.group && other.name != c.name)
                        m.set_checked(other.name, true);
            } else {
                m.set_checked(c.name, true);
            }
            break;
        // Alternating between items 1 and 2 always selects an item other than the current one.
        case Control_kind::combo_box: m.set_item_index(c.name, m.item_index(c.name) == 2 ? 1 : 2); break;
        case Control_kind::spin_edit:
            // A spin at its maximum goes to its minimum, so the value always changes.
            m.set_value(c.name, m.value(c.name) == c.maximum ? c.minimum : m.value(c.name) + 1);
            break;
        }
        const bool listed = std::find(encoded.begin(), encoded.end(), c.name) != encoded.end();
        EXPECT_EQ(encode_config(m) != before, listed) << c.name;
    }
}

// kestrel write: the detector's own record with the file's settings put over it.
TEST(Encode_config_over, changes_only_what_the_file_named_and_its_rules_set)
{
    KRV58_flash_config odd = detector_config();
    odd.F3 |= 0x0200;  // a bit no control shows
    odd.SP = 90;       // outside the profile table
    odd.A2 = 150;      // outside the address list
    odd.F4 |= 1u << krv58::F4_bit::const_add_10m;
    struct Case {
        const char* title;
        KRV58_flash_config base;
        const char* file;
        std::function<void(KRV58_flash_config&)> expected_change;
    };
    const Case cases[] = {
        {"one spin value", detector_config(), "SPE#CSpinEdit_hc$V=42", [](auto& c) { c.HC = 42; }},
        {"what no control shows stays", odd, "SPE#CSpinEdit_hc$V=42", [](auto& c) { c.HC = 42; }},
        {"a load choice with the current it ticks and the one it clears", odd, "CMB#ComboBox_PWM$I=2",
         [](auto& c) {
             c.F5 = std::uint16_t(2 << krv58::F5_bit::pwm_shift);
             c.F4 = std::uint16_t((c.F4 | (1u << krv58::F4_bit::alarm_add_10m)) &
                                  ~(1u << krv58::F4_bit::const_add_10m));
         }},
        {"a radio group", detector_config(), "RAB#RadioButton_lock$C=true", [](auto& c) { c.F3 &= ~0x0006; }},
        {"the mode is one bit", detector_config(), "CMB#ComboBox_mode$I=2",
         [](auto& c) { c.F4 = std::uint16_t((c.F4 & ~0x3800) | 0x2000); }},
        {"a sensor switched off", detector_config(), "CKB#CheckBox_optic$C=false",
         [](auto& c) { c.F3 |= 1u << krv58::F3_bit::optic_off; }},
        {"an address", odd, "CMB#ComboBox_address_1$I=12", [](auto& c) { c.A1 = 12; }},
    };
    for (const Case& c : cases) {
        Editor_model m;
        decode_config(m, c.base);
        read_cfg_text(m, c.file);
        // encode_config_over starts from the base record and rewrites only fields tied to controls
        // the predicate accepts, here those of file origin. Values decode cannot show, such as SP
        // 90 or A2 150, therefore survive, where plain encode_config would write SP 100 and A2 0.
        const KRV58_flash_config merged = encode_config_over(
            m, c.base, [&](std::string_view name) { return m.origin(name) == Value_origin::file; });
        // Each expected record is the base with only the case's change applied, so any other field
        // the merge touches fails the comparison.
        KRV58_flash_config expected = c.base;
        c.expected_change(expected);
        EXPECT_EQ(merged, expected) << c.title;
    }
}

} // namespace
} // namespace kw
