/*
 * Defines the tags of the four control kinds, the fixed list of written control names, and how one
 * TYPE#NAME$KIND=VALUE line is parsed and formatted. format_line builds a line with type_of and
 * kind_letter_of. split_line takes it apart through kind_of_type, and parse_decimal reads the
 * numeric values. Radio buttons and check boxes share the KIND letter C, so only TYPE tells them
 * apart.
 */
#include "config/Cfg_file_format.hpp"

#include <charconv>
#include <cstdint>
#include <limits>

namespace kw::cfg_format {

std::string_view type_of(Control_kind kind)
{
    switch (kind) {
    case Control_kind::check_box: return "CKB";
    case Control_kind::radio_button: return "RAB";
    case Control_kind::combo_box: return "CMB";
    case Control_kind::spin_edit: return "SPE";
    }
    return "";
}

char kind_letter_of(Control_kind kind)
{
    switch (kind) {
    case Control_kind::check_box:
    case Control_kind::radio_button: return 'C';
    case Control_kind::combo_box: return 'I';
    case Control_kind::spin_edit: return 'V';
    }
    return '?';
}

// Exact, case-sensitive comparison against the four types: "ckb" or "CKB " gives nothing.
std::optional<Control_kind> kind_of_type(std::string_view type)
{
    for (auto kind : {Control_kind::check_box, Control_kind::radio_button, Control_kind::combo_box,
                      Control_kind::spin_edit})
        if (type == type_of(kind))
            return kind;
    return std::nullopt;
}

// Nine radio buttons, 32 check boxes, five combo boxes and five spin edits: 51 names, matching
// line_count.
const std::array<std::string_view, line_count>& written_names()
{
    static constexpr std::array<std::string_view, line_count> names{
        // RAB
        "RadioButton_lock", "RadioButton_NC", "RadioButton_NO", "RadioButton_reset", "RadioButton_WZ_NC",
        "RadioButton_WZ_NO", "RadioButton_read_on_connect", "RadioButton_send_on_connect",
        "RadioButton_no_action",
        // CKB
        "CheckBox_address_increment", "CheckBox_alarm_add_10m", "CheckBox_alarm_add_20m", "CheckBox_ar_mode",
        "CheckBox_autocompensation", "CheckBox_blink", "CheckBox_con", "CheckBox_const_add_10m",
        "CheckBox_const_add_20m", "CheckBox_const_current", "CheckBox_diff_alarm", "CheckBox_dust",
        "CheckBox_iso_active", "CheckBox_keep_scan", "CheckBox_malfunction", "CheckBox_optic",
        "CheckBox_overwrite", "CheckBox_relay", "CheckBox_ROP", "CheckBox_save_events",
        "CheckBox_show_low_voltage", "CheckBox_thermic", "CheckBox_auto_cmpl", "CheckBox_aux_adr_WEL",
        "CheckBox_main_adr_WEL", "CheckBox_wz_lw", "CheckBox_lpm", "CheckBox_disable_static_temp",
        "CheckBox_disable_dynamic_temp", "CheckBox_inhibit_static_temp", "CheckBox_inhibit_dynamic_temp",
        "CheckBox_W_always_ON",
        // CMB
        "ComboBox_address_1", "ComboBox_address_2", "ComboBox_smoke_profile", "ComboBox_mode", "ComboBox_PWM",
        // SPE
        "CSpinEdit_CL", "CSpinEdit_hc", "CSpinEdit_rop_alm", "CSpinEdit_rop_ans", "CSpinEdit_st"};
    return names;
}

std::optional<Line> split_line(std::string_view line)
{
    // The length limit is checked first, so an over-long line is refused whatever it holds.
    if (line.size() > max_line_length)
        return std::nullopt;
    const auto hash = line.find('#');
    if (hash == std::string_view::npos)
        return std::nullopt;
    // TYPE is everything before the first "#".
    const auto kind = kind_of_type(line.substr(0, hash));
    if (!kind)
        return std::nullopt;
    const auto dollar = line.find('$', hash + 1);
    if (dollar == std::string_view::npos)
        return std::nullopt; // an empty name matches no control
    // The "=" is searched after the "$", so KIND is skipped unread and any later "=" stays in
    // VALUE. For example, "SPE#CSpinEdit_st$V=12" and "SPE#CSpinEdit_st$X=12" both give spin_edit,
    // "CSpinEdit_st", "12".
    const auto equals = line.find('=', dollar + 1);
    if (equals == std::string_view::npos)
        return std::nullopt;
    return Line{*kind, line.substr(hash + 1, dollar - hash - 1), line.substr(equals + 1)};
}

// The first character is checked by hand because from_chars accepts a leading "-". After a "+" has
// been removed, a "-" is therefore refused, so "+-5" gives nothing even though from_chars would
// read "-5".
std::optional<long> parse_decimal(std::string_view text)
{
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    const bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1); // from_chars takes "-" but not "+"
    if (text.empty() || !(is_digit(text.front()) || (!plus && text.front() == '-')))
        return std::nullopt;
    // Parsing into int32 makes from_chars report out of range for anything past 32 bits, such as
    // "2147483648".
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // Trailing characters, as in "5x" or "1e3", leave end short of the text and are refused.
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return long(value);
}

// For example, combo_box, "ComboBox_mode" and "2" give "CMB#ComboBox_mode$I=2"; the caller adds
// the line end.
std::string format_line(Control_kind kind, std::string_view name, std::string_view value)
{
    std::string line;
    line.reserve(8 + name.size() + value.size());
    line.append(type_of(kind)).append("#").append(name).append("$");
    line.push_back(kind_letter_of(kind));
    line.append("=").append(value);
    return line;
}

} // namespace kw::cfg_format
