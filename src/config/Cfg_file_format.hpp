#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "config/Editor_controls.hpp"

namespace kw {

// One line of a .cfg file: TYPE#NAME$KIND=VALUE, no blanks, CR LF at the end.
namespace cfg_format {

inline constexpr std::string_view line_end = "\r\n";
inline constexpr std::size_t line_count = 51;
// Longer lines are skipped whole when read; the program never writes one.
inline constexpr std::size_t max_line_length = 1000;

inline constexpr std::string_view value_true = "true";
inline constexpr std::string_view value_false = "false";

// TYPE and KIND of each kind of control.
std::string_view type_of(Control_kind kind);  // "CKB", "RAB", "CMB", "SPE"
char kind_letter_of(Control_kind kind);       // 'C', 'C', 'I', 'V'
std::optional<Control_kind> kind_of_type(std::string_view type);

// The controls a file carries, in the order they are written: radio buttons, check
// boxes, combo boxes, spin edits.
const std::array<std::string_view, line_count>& written_names();

// A line split into its parts, before any control is looked up.
struct Line {
    Control_kind kind;      // from TYPE
    std::string_view name;  // between the first "#" and the first "$"
    std::string_view value; // after the first "=" behind the name
};
// Nothing for a line whose TYPE is not exactly one of the four, or that lacks "#",
// "$" or "=", or that is longer than max_line_length. KIND is not checked.
std::optional<Line> split_line(std::string_view line);

// A signed decimal integer ("-1", "+7", "42") that fits in 32 bits; nothing otherwise
// (empty, "-", "0x10", "1e3", " 5", "99999999999999999999").
std::optional<long> parse_decimal(std::string_view text);

std::string format_line(Control_kind kind, std::string_view name, std::string_view value);

} // namespace cfg_format
} // namespace kw
