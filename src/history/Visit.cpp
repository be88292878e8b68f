/*
 * Derives a visit's detector key and program code text, each empty while any part it needs is
 * unknown.
 */
#include "history/Visit.hpp"

#include "platform/Convert.hpp"

#include <cstdio>

namespace kw {

std::string detector_key(std::uint16_t WID, std::uint16_t D, std::uint16_t T)
{
    char text[24];
    // Each word is written as four zero-padded lowercase hex digits, so WID 0x12, D 0xab, T 1
    // gives "0012-00ab-0001" (14 characters, within the 24-byte buffer).
    std::snprintf(text, sizeof text, "%04x-%04x-%04x", unsigned(WID), unsigned(D), unsigned(T));
    return text;
}

std::string Visit::detector() const
{
    if (!WID || !D || !T)
        return {};
    return detector_key(*WID, *D, *T);
}

std::string Visit::code() const
{
    if (!info || !value)
        return {};
    return convert::program_code(*info, *value);
}

} // namespace kw
