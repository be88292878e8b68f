#pragma once
#include <cstdint>
#include <string_view>

namespace kw {

// The panel firmware version the frame-length tables are built for.
struct Protocol_version {
    std::int32_t major = 0;
    std::int32_t minor = 0;

    // "major.minor"; each side read like a C decimal (blanks, sign, digits, stop at
    // anything else). A text without "." gives its number as major and minor 0.
    static Protocol_version parse(std::string_view text);
    bool older_than(const Protocol_version& other) const
    {
        return major < other.major || (major == other.major && minor < other.minor);
    }
};

// The panel the tool talks to, and the version from which codes 7 and 8 grew by four bytes.
inline constexpr std::string_view panel_protocol_version = "5.8";
inline constexpr std::string_view longer_code7_after_version = "5.2";

// Rebuilds the process-wide frame-length tables of the numeric-code frames. They
// start out as for the panel version above, so a caller that forgets to select one
// still frames the password correctly. Written by one thread, before any frame is sent.
void select_protocol_version(const Protocol_version& version);
std::uint8_t request_data_length(std::uint8_t code);
std::uint8_t reply_data_length(std::uint8_t code);

} // namespace kw
