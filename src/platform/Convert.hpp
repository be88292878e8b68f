#pragma once
#include <cstdint>
#include <string>

// The hexadecimal texts the program shows and logs, written once for every layer.
namespace kw::convert {

// "0x" and the value's lower-case hexadecimal digits, at least `digits` of them
// ("0x%0*x"). Never cut: a wider value shows all its digits.
std::string hex(std::uint32_t value, int digits);
// "0x%04x": words, CRCs and the dongle road's addresses.
inline std::string hex4(std::uint32_t value)
{
    return hex(value, 4);
}

// A detector's program code as the windows, kestrel and the production log show it:
// "0x", the information byte and the 16-bit value of its identity, each at least two
// digits ("0x%02x%02x"), each cut to its width.
std::string program_code(std::int32_t info, std::int32_t value);

// One CSV field (RFC 4180 quoting); line breaks become blanks, so a record stays one line.
std::string csv_field(std::string text);

} // namespace kw::convert
