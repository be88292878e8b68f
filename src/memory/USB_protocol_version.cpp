/*
 * Parses panel version texts and builds, per version, the request and reply data lengths of every
 * numeric code, indexed by the code byte itself.
 */
#include "memory/USB_protocol_version.hpp"

#include <array>
#include <cctype>
#include <cstdint>

namespace kw {

namespace {

struct Length_entry {
    std::uint8_t code;
    std::uint8_t request;
    std::uint8_t reply;
};

// Data lengths of the numeric codes for panels up to version 5.2.
constexpr Length_entry base_lengths[] = {
    {0, 0, 2},    {1, 2, 2},    {2, 1, 2},    {3, 16, 16},  {4, 2, 16},   {5, 14, 14},  {6, 1, 14},
    {7, 25, 25},  {8, 1, 25},   {9, 3, 3},    {10, 1, 3},   {11, 5, 5},   {12, 5, 1},   {13, 3, 3},
    {14, 0, 3},   {15, 3, 3},   {16, 0, 3},   {30, 3, 0},   {32, 4, 4},   {33, 0, 4},   {48, 0, 2},
    {49, 2, 12},  {53, 26, 26}, {240, 22, 22},
};
// Set after the version step, whatever the version.
constexpr Length_entry late_lengths[] = {{18, 30, 30}, {19, 1, 30}, {20, 12, 12}, {21, 0, 12}};
constexpr std::uint8_t newer_panel_extra_bytes = 4;

std::int32_t read_decimal(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    std::int64_t value = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        value = value * 10 + (s[i] - '0');
        if (value > INT32_MAX)
            value = INT32_MAX; // saturate instead of overflowing on absurd texts
    }
    return std::int32_t(negative ? -value : value);
}

} // namespace

Protocol_version Protocol_version::parse(std::string_view text)
{
    const auto dot = text.find('.');
    Protocol_version v;
    v.major = read_decimal(text.substr(0, dot));
    // "5.8" gives 5 and 8; the minor is read as its own decimal, so "5.10" counts as newer than
    // "5.8".
    v.minor = dot == std::string_view::npos ? 0 : read_decimal(text.substr(dot + 1));
    return v;
}

Frame_lengths::Frame_lengths(const Protocol_version& version)
{
    // Codes in neither table keep the zero the arrays start with.
    for (const auto& e : base_lengths) {
        request_[e.code] = e.request;
        reply_[e.code] = e.reply;
    }
    // older_than is strict, so a panel at exactly 5.2 keeps the base lengths; for 5.8, request and
    // reply of code 7 become 29 and the reply of code 8 becomes 29.
    if (Protocol_version::parse(longer_code7_after_version).older_than(version)) {
        request_[7] += newer_panel_extra_bytes;
        reply_[7] += newer_panel_extra_bytes;
        reply_[8] += newer_panel_extra_bytes;
    }
    // Applied last, these entries overwrite whatever the steps above left for codes 18 to 21.
    for (const auto& e : late_lengths) {
        request_[e.code] = e.request;
        reply_[e.code] = e.reply;
    }
}

} // namespace kw
