#include "config/Editor_codec.hpp"

#include "platform/Convert.hpp"

#include <cstdio>
#include <string>

namespace kw {
namespace {

// A flag bit shown by one check box. Inverted bits are "off" bits: ticked means clear.
struct Flag_control {
    int bit;
    const char* name;
    bool inverted = false;
};

constexpr Flag_control F3_controls[] = {
    {krv58::F3_bit::blink, "CheckBox_blink"},
    {krv58::F3_bit::relay, "CheckBox_relay"},
    {krv58::F3_bit::main_adr_WEL, "CheckBox_main_adr_WEL"},
    {krv58::F3_bit::aux_adr_WEL, "CheckBox_aux_adr_WEL"},
    {krv58::F3_bit::optic_off, "CheckBox_optic", true},
    {krv58::F3_bit::thermic_off, "CheckBox_thermic", true},
    {krv58::F3_bit::dust, "CheckBox_dust"},
    {krv58::F3_bit::malfunction, "CheckBox_malfunction"},
    {krv58::F3_bit::autocompensation, "CheckBox_autocompensation"},
    {krv58::F3_bit::diff_alarm, "CheckBox_diff_alarm"},
    {krv58::F3_bit::const_current, "CheckBox_const_current"},
    {krv58::F3_bit::ROP_unused, "CheckBox_ROP", true},
    {krv58::F3_bit::con, "CheckBox_con"},
};

constexpr Flag_control F4_controls[] = {
    {krv58::F4_bit::ar_mode, "CheckBox_ar_mode"},
    {krv58::F4_bit::overwrite, "CheckBox_overwrite"},
    {krv58::F4_bit::const_add_10m, "CheckBox_const_add_10m"},
    {krv58::F4_bit::const_add_20m, "CheckBox_const_add_20m"},
    {krv58::F4_bit::alarm_add_10m, "CheckBox_alarm_add_10m"},
    {krv58::F4_bit::alarm_add_20m, "CheckBox_alarm_add_20m"},
    {krv58::F4_bit::iso_active, "CheckBox_iso_active"},
    {krv58::F4_bit::keep_scan, "CheckBox_keep_scan"},
    {krv58::F4_bit::save_events, "CheckBox_save_events"},
    {krv58::F4_bit::show_low_voltage, "CheckBox_show_low_voltage"},
    {krv58::F4_bit::lpm, "CheckBox_lpm"},
    {krv58::F4_bit::wz_lw, "CheckBox_wz_lw"},
};

constexpr Flag_control F5_controls[] = {
    {krv58::F5_bit::inhibit_dynamic_temp, "CheckBox_inhibit_dynamic_temp"},
    {krv58::F5_bit::disable_dynamic_temp, "CheckBox_disable_dynamic_temp"},
    {krv58::F5_bit::inhibit_static_temp, "CheckBox_inhibit_static_temp"},
    {krv58::F5_bit::disable_static_temp, "CheckBox_disable_static_temp"},
    {krv58::F5_bit::W_always_ON, "CheckBox_W_always_ON"},
};

// ComboBox_mode items in order, and the F4 bit each one sets.
constexpr int mode_bits[] = {krv58::F4_bit::mode_A, krv58::F4_bit::mode_W, krv58::F4_bit::mode_K};

template <std::size_t N>
void decode_flags(Editor_model& model, std::uint16_t word, const Flag_control (&controls)[N])
{
    for (const auto& c : controls)
        model.set_checked(c.name, Bit_operations::test_bit(word, c.bit) != c.inverted);
}

template <std::size_t N>
void encode_flags(const Editor_model& model, std::uint16_t& word, const Flag_control (&controls)[N])
{
    for (const auto& c : controls)
        Bit_operations::put_bit(word, c.bit, model.checked(c.name) != c.inverted);
}

void select_radio(Editor_model& model, bool first, const char* first_name, const char* second_name)
{
    model.set_checked(first ? first_name : second_name, true);
}

int decoded_mode(std::uint16_t F4)
{
    for (int item = 0; item < int(std::size(mode_bits)); ++item)
        if (Bit_operations::test_bit(F4, mode_bits[item]))
            return item;
    return 0;
}

std::uint8_t encoded_address(const Editor_model& model, const char* name)
{
    const int index = model.item_index(name);
    return std::uint8_t(index > 0 ? index : 0);
}

} // namespace

int pwm_choice_of(std::uint16_t F4, std::uint16_t F5)
{
    const int p = krv58::pwm_index(F5);
    if (p != 0)
        return p;
    return Bit_operations::test_bit(F4, krv58::F4_bit::alarm_add_10m) ? krv58::pwm_choice_full : 0;
}

int smoke_profile_index_of(std::uint16_t SP)
{
    for (int i = 0; i < int(krv58::smoke_profiles.size()); ++i)
        if (krv58::smoke_profiles[i].SP == SP)
            return i;
    return 0;
}

std::uint16_t SP_of_profile_index(int index)
{
    if (index < 1 || index >= int(krv58::smoke_profiles.size()))
        return krv58::SP_default;
    return krv58::smoke_profiles[index].SP;
}

void decode_config(Editor_model& model, const KRV58_flash_config& config)
{
    Editor_model::Batch batch(model);

    decode_flags(model, config.F3, F3_controls);
    const bool resettable = Bit_operations::test_bit(config.F3, krv58::F3_bit::reset_1)
                            && Bit_operations::test_bit(config.F3, krv58::F3_bit::reset_2);
    select_radio(model, resettable, "RadioButton_reset", "RadioButton_lock");
    select_radio(model, Bit_operations::test_bit(config.F3, krv58::F3_bit::relay_NC), "RadioButton_NC",
                 "RadioButton_NO");

    decode_flags(model, config.F4, F4_controls);
    select_radio(model, Bit_operations::test_bit(config.F4, krv58::F4_bit::WZ_NC), "RadioButton_WZ_NC",
                 "RadioButton_WZ_NO");
    model.set_item_index("ComboBox_mode", decoded_mode(config.F4));

    decode_flags(model, config.F5, F5_controls);
    // A load other than "Ignoruj" ticks the +10 mA alarm current through its rule.
    model.set_item_index("ComboBox_PWM", pwm_choice_of(config.F4, config.F5));

    model.set_item_index("ComboBox_address_1", config.A1);
    model.set_item_index("ComboBox_address_2", config.A2);

    for (const char* name : {"CheckBox_const_add_10m", "CheckBox_const_add_20m", "CheckBox_alarm_add_10m",
                             "CheckBox_alarm_add_20m"})
        model.set_checked(name, model.checked(name));

    model.set_value("CSpinEdit_rop_ans", config.ANS);
    model.set_value("CSpinEdit_rop_alm", config.ALM);
    model.set_value("CSpinEdit_hc", config.HC);
    model.set_value("CSpinEdit_st", config.ST);

    model.set_text(Editor_model::edit_code2, convert::hex4(config.WID));
    model.set_text(Editor_model::edit_code3, convert::hex4(config.STATUS));

    model.set_item_index("ComboBox_smoke_profile", smoke_profile_index_of(config.SP));
}

KRV58_flash_config encode_config(const Editor_model& model)
{
    KRV58_flash_config config;

    encode_flags(model, config.F3, F3_controls);
    const bool resettable = model.checked("RadioButton_reset");
    Bit_operations::put_bit(config.F3, krv58::F3_bit::reset_1, resettable);
    Bit_operations::put_bit(config.F3, krv58::F3_bit::reset_2, resettable);
    Bit_operations::put_bit(config.F3, krv58::F3_bit::relay_NC, model.checked("RadioButton_NC"));

    encode_flags(model, config.F4, F4_controls);
    Bit_operations::put_bit(config.F4, krv58::F4_bit::WZ_NC, model.checked("RadioButton_WZ_NC"));
    const int mode = model.item_index("ComboBox_mode");
    Bit_operations::set_bit(config.F4, mode_bits[(mode >= 1 && mode <= 2) ? mode : 0]);

    encode_flags(model, config.F5, F5_controls);
    // "100% (~10mA)" is the +10 mA bit alone; no selection stores no load either.
    const int pwm = model.item_index("ComboBox_PWM");
    if (pwm > 0 && pwm < krv58::pwm_choice_full)
        config.F5 = std::uint16_t(config.F5 | (pwm << krv58::F5_bit::pwm_shift));

    config.A1 = encoded_address(model, "ComboBox_address_1");
    config.A2 = encoded_address(model, "ComboBox_address_2");

    config.ANS = std::uint16_t(model.value("CSpinEdit_rop_ans"));
    config.ALM = std::uint16_t(model.value("CSpinEdit_rop_alm"));
    config.HC = std::uint16_t(model.value("CSpinEdit_hc"));
    config.ST = std::uint16_t(model.value("CSpinEdit_st"));
    config.SP = SP_of_profile_index(model.item_index("ComboBox_smoke_profile"));
    return config;
}

} // namespace kw
