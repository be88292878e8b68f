/*
 * Formats values as hexadecimal text with snprintf into small stack buffers, and quotes CSV
 * fields.
 */
#include "platform/Convert.hpp"

#include <cstdio>

namespace kw::convert {

std::string hex(std::uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*x", digits, unsigned(value));
    return text;
}

std::string program_code(std::int32_t info, std::int32_t value)
{
    char text[16];
    // The masks cut each part to its width: info 0x1A3 and value 0x12345 give "0xa32345".
    std::snprintf(text, sizeof text, "0x%02x%02x", unsigned(info) & 0xFFu, unsigned(value) & 0xFFFFu);
    return text;
}

std::string csv_field(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    // Text with no comma or quote is returned bare; otherwise quotes are doubled, so a"b becomes
    // "a""b" in outer quotes.
    if (text.find_first_of(",\"") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace kw::convert
