/*
 * Translates between a KRV58 configuration and the editor's named controls. decode_config fills
 * the model from the F3, F4 and F5 flag words, the addresses, spin values, production identifier
 * and smoke profile, inside one batch marked as coming from the detector. encode_config_over walks
 * a fixed table of per-control encoders, each writing only its own bits or field over a base
 * configuration, for the controls a predicate accepts. with_unshown_bits_of uses that same table
 * to find the bits no control writes and carries them over from another configuration.
 * encoded_controls lists every control name the encoding reads.
 */
#include "config/Editor_codec.hpp"

#include <array>
#include "platform/Convert.hpp"

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kw {
namespace {

// A flag bit shown by one check box. Inverted bits are "off" bits: ticked means clear.
struct Flag_control {
    // Bit number in the flag word this control shows.
    int bit;
    const char* name;
    // True: the box is ticked when the bit is clear. For example, a set optic_off bit leaves
    // CheckBox_optic unticked.
    bool inverted = false;
};

// Each entry is both decoded and encoded, so a flag listed here round-trips through its check box.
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
    // test_bit != inverted gives ticked for a set normal bit and for a clear inverted bit.
    for (const auto& c : controls)
        model.set_checked(c.name, Bit_operations::test_bit(word, c.bit) != c.inverted);
}

void select_radio(Editor_model& model, bool first, const char* first_name, const char* second_name)
{
    // Only the chosen button is set to true; the other name is not touched here.
    model.set_checked(first ? first_name : second_name, true);
}

int decoded_mode(std::uint16_t F4)
{
    // The first set bit in the order A, W, K decides. With none set, item 0 (mode A) is shown.
    for (int item = 0; item < int(std::size(mode_bits)); ++item)
        if (Bit_operations::test_bit(F4, mode_bits[item]))
            return item;
    return 0;
}

std::uint8_t encoded_address(const Editor_model& model, const char* name)
{
    const int index = model.item_index(name);
    // No selection (a negative index) encodes as address 0.
    return std::uint8_t(index > 0 ? index : 0);
}

// How one control goes into a configuration: it writes only the bits or the field
// it stands for.
struct Control_encoder {
    const char* name;
    void (*put)(const Editor_model& model, const char* name, KRV58_flash_config& config);
};

template <std::size_t N>
void put_flag(const Editor_model& model, const char* name, std::uint16_t& word, const Flag_control (&controls)[N])
{
    // Looks up the control by name in its own table and writes its bit from the named control's
    // tick. A name not in the table writes nothing.
    for (const auto& c : controls)
        if (std::string_view(c.name) == name)
            Bit_operations::put_bit(word, c.bit, model.checked(name) != c.inverted);
}

void put_F3_flag(const Editor_model& m, const char* n, KRV58_flash_config& c) { put_flag(m, n, c.F3, F3_controls); }
void put_F4_flag(const Editor_model& m, const char* n, KRV58_flash_config& c) { put_flag(m, n, c.F4, F4_controls); }
void put_F5_flag(const Editor_model& m, const char* n, KRV58_flash_config& c) { put_flag(m, n, c.F5, F5_controls); }

void put_reset(const Editor_model& m, const char* n, KRV58_flash_config& c)
{
    // Both reset bits follow the one button: reset sets both, and lock (reset unticked) clears
    // both. Decoding shows reset only when both are set.
    Bit_operations::put_bit(c.F3, krv58::F3_bit::reset_1, m.checked(n));
    Bit_operations::put_bit(c.F3, krv58::F3_bit::reset_2, m.checked(n));
}

void put_relay_NC(const Editor_model& m, const char* n, KRV58_flash_config& c)
{
    Bit_operations::put_bit(c.F3, krv58::F3_bit::relay_NC, m.checked(n));
}

void put_WZ_NC(const Editor_model& m, const char* n, KRV58_flash_config& c)
{
    Bit_operations::put_bit(c.F4, krv58::F4_bit::WZ_NC, m.checked(n));
}

// Exactly one mode bit: item 0 or no selection is mode A.
void put_mode(const Editor_model& m, const char* n, KRV58_flash_config& c)
{
    // Example: index 2 sets mode_K alone. Index -1 or 0, or any index past 2, sets mode_A alone.
    const int mode = m.item_index(n);
    for (int bit : mode_bits)
        Bit_operations::clear_bit(c.F4, bit);
    Bit_operations::set_bit(c.F4, mode_bits[(mode >= 1 && mode <= 2) ? mode : 0]);
}

// "100% (~10mA)" is the +10 mA bit alone; no selection stores no load either.
void put_pwm(const Editor_model& m, const char* n, KRV58_flash_config& c)
{
    const int pwm = m.item_index(n);
    // Choices 1 up to pwm_choice_full - 1 go into the F5 field. The full choice and no selection
    // both store 0 there. The full choice is then read back through alarm_add_10m in
    // pwm_choice_of.
    const int stored = (pwm > 0 && pwm < krv58::pwm_choice_full) ? pwm : 0;
    const auto field = std::uint16_t(krv58::F5_bit::pwm_mask << krv58::F5_bit::pwm_shift);
    // The field is cleared before the choice is ORed in, so a previous load never survives.
    c.F5 = std::uint16_t((c.F5 & ~field) | (stored << krv58::F5_bit::pwm_shift));
}

void put_A1(const Editor_model& m, const char* n, KRV58_flash_config& c) { c.A1 = encoded_address(m, n); }
void put_A2(const Editor_model& m, const char* n, KRV58_flash_config& c) { c.A2 = encoded_address(m, n); }
// The spin value is cast to 16 bits, so a value outside 0..65535 wraps.
void put_ANS(const Editor_model& m, const char* n, KRV58_flash_config& c) { c.ANS = std::uint16_t(m.value(n)); }
void put_ALM(const Editor_model& m, const char* n, KRV58_flash_config& c) { c.ALM = std::uint16_t(m.value(n)); }
void put_HC(const Editor_model& m, const char* n, KRV58_flash_config& c) { c.HC = std::uint16_t(m.value(n)); }
void put_ST(const Editor_model& m, const char* n, KRV58_flash_config& c) { c.ST = std::uint16_t(m.value(n)); }
void put_SP(const Editor_model& m, const char* n, KRV58_flash_config& c) { c.SP = SP_of_profile_index(m.item_index(n)); }

const std::vector<Control_encoder>& control_encoders()
{
    // Built once. The order is F3 flags, reset, relay NC, F4 flags, WZ NC, mode, F5 flags, PWM,
    // addresses, spin edits, smoke profile. That order is also the order encode_config_over
    // applies them and encoded_controls lists them.
    static const std::vector<Control_encoder> all = [] {
        std::vector<Control_encoder> v;
        for (const auto& c : F3_controls)
            v.push_back({c.name, put_F3_flag});
        v.push_back({"RadioButton_reset", put_reset});
        v.push_back({"RadioButton_NC", put_relay_NC});
        for (const auto& c : F4_controls)
            v.push_back({c.name, put_F4_flag});
        v.push_back({"RadioButton_WZ_NC", put_WZ_NC});
        v.push_back({"ComboBox_mode", put_mode});
        for (const auto& c : F5_controls)
            v.push_back({c.name, put_F5_flag});
        v.push_back({"ComboBox_PWM", put_pwm});
        v.push_back({"ComboBox_address_1", put_A1});
        v.push_back({"ComboBox_address_2", put_A2});
        v.push_back({"CSpinEdit_rop_ans", put_ANS});
        v.push_back({"CSpinEdit_rop_alm", put_ALM});
        v.push_back({"CSpinEdit_hc", put_HC});
        v.push_back({"CSpinEdit_st", put_ST});
        v.push_back({"ComboBox_smoke_profile", put_SP});
        return v;
    }();
    return all;
}

// The radio buttons whose state the encoding reads through their group's partner.
constexpr std::pair<const char*, const char*> radio_partners[] = {
    {"RadioButton_lock", "RadioButton_reset"},
    {"RadioButton_NO", "RadioButton_NC"},
    {"RadioButton_WZ_NO", "RadioButton_WZ_NC"},
};

} // namespace

int pwm_choice_of(std::uint16_t F4, std::uint16_t F5)
{
    // A non-zero PWM field decides on its own. With the field at 0, a set alarm_add_10m bit shows
    // as the full choice, otherwise "Ignoruj" (0). For example, field 0 with alarm_add_10m set
    // gives pwm_choice_full.
    const int p = krv58::pwm_index(F5);
    if (p != 0)
        return p;
    return Bit_operations::test_bit(F4, krv58::F4_bit::alarm_add_10m) ? krv58::pwm_choice_full : 0;
}

int smoke_profile_index_of(std::uint16_t SP)
{
    // An SP matching no profile shows as item 0.
    for (int i = 0; i < int(krv58::smoke_profiles.size()); ++i)
        if (krv58::smoke_profiles[i].SP == SP)
            return i;
    return 0;
}

std::uint16_t SP_of_profile_index(int index)
{
    // Index 0, a negative index or one past the table gives SP_default, not the SP of entry 0.
    if (index < 1 || index >= int(krv58::smoke_profiles.size()))
        return krv58::SP_default;
    return krv58::smoke_profiles[index].SP;
}

void decode_config(Editor_model& model, const KRV58_flash_config& config)
{
    // Both guards live until the function returns, so every set below happens inside one batch and
    // with detector as its origin.
    Editor_model::Batch batch(model);
    Editor_model::Origin_scope origin(model, Value_origin::detector);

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

    // WID and STATUS are shown as four hex digits. No encoder reads these fields back.
    model.set_text(Editor_model::edit_code2, convert::hex4(config.WID));
    model.set_text(Editor_model::edit_code3, convert::hex4(config.STATUS));

    model.set_item_index("ComboBox_smoke_profile", smoke_profile_index_of(config.SP));
}

KRV58_flash_config encode_config(const Editor_model& model)
{
    // Every control is taken, over a default configuration. Bits and fields no control writes come
    // from that default.
    return encode_config_over(model, KRV58_flash_config{}, [](std::string_view) { return true; });
}

KRV58_flash_config encode_config_over(const Editor_model& model, const KRV58_flash_config& base,
                                      const std::function<bool(std::string_view name)>& take)
{
    // Starts from the base, so controls the predicate refuses leave the base's bits as they were.
    KRV58_flash_config config = base;
    for (const auto& e : control_encoders())
        if (take(e.name))
            e.put(model, e.name, config);
    return config;
}

KRV58_flash_config with_unshown_bits_of(const KRV58_flash_config& config, const KRV58_flash_config& source)
{
    // A bit some control writes comes out the same over any base; a bit none writes
    // comes out as the base had it.
    static const std::array<std::uint16_t, 10> unshown = [] {
        // The model is default-constructed. A bit some control writes is the same over all ones
        // and over all zeros and drops out of the XOR; a bit no control writes is 1 and 0 and is
        // marked. The mask indices follow the assignments below: F3, A1, A2, F4, ANS, ALM, SP, HC,
        // F5, ST.
        const Editor_model model;
        const auto all = [](std::string_view) { return true; };
        KRV58_flash_config ones;
        ones.A1 = ones.A2 = 0xFF;
        ones.F3 = ones.F4 = ones.ANS = ones.ALM = ones.SP = ones.HC = ones.F5 = ones.ST = 0xFFFF;
        const auto over_ones = SEG_C_fields(encode_config_over(model, ones, all));
        const auto over_zeros = SEG_C_fields(encode_config_over(model, KRV58_flash_config{}, all));
        std::array<std::uint16_t, 10> mask{};
        for (std::size_t i = 0; i < mask.size(); ++i)
            mask[i] = std::uint16_t(over_ones[i] ^ over_zeros[i]);
        return mask;
    }();
    // Keeps config's bits outside the mask and takes source's bits inside it. Example: kept
    // 0x00F0, taken 0x0F0F, mask 0x000F give 0x00F0 | 0x000F = 0x00FF. A1 and A2 are cast back to
    // their byte type.
    const auto mixed = [](auto kept, auto taken, std::uint16_t mask) {
        return decltype(kept)((kept & ~mask) | (taken & mask));
    };
    KRV58_flash_config out = config;
    out.F3 = mixed(config.F3, source.F3, unshown[0]);
    out.A1 = mixed(config.A1, source.A1, unshown[1]);
    out.A2 = mixed(config.A2, source.A2, unshown[2]);
    out.F4 = mixed(config.F4, source.F4, unshown[3]);
    out.ANS = mixed(config.ANS, source.ANS, unshown[4]);
    out.ALM = mixed(config.ALM, source.ALM, unshown[5]);
    out.SP = mixed(config.SP, source.SP, unshown[6]);
    out.HC = mixed(config.HC, source.HC, unshown[7]);
    out.F5 = mixed(config.F5, source.F5, unshown[8]);
    out.ST = mixed(config.ST, source.ST, unshown[9]);
    return out;
}

const std::vector<std::string_view>& encoded_controls()
{
    // The encoders' names, followed by lock, NO and WZ_NO. Those partners have no encoder of their
    // own, but the encoding reads their state through the button they pair with.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> v;
        for (const auto& e : control_encoders())
            v.emplace_back(e.name);
        for (const auto& [partner, encoded] : radio_partners)
            v.emplace_back(partner);
        return v;
    }();
    return names;
}

} // namespace kw
