#pragma once
#include <array>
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

// The data lengths of the numeric-code frames for one panel version; 0 for a code
// the panel does not know.
class Frame_lengths {
public:
    // As for the panel version the tool talks to.
    Frame_lengths() : Frame_lengths(Protocol_version::parse(panel_protocol_version)) {}
    explicit Frame_lengths(const Protocol_version& version);

    std::uint8_t request_data_length(std::uint8_t code) const { return request_[code]; }
    std::uint8_t reply_data_length(std::uint8_t code) const { return reply_[code]; }

private:
    std::array<std::uint8_t, 256> request_{};
    std::array<std::uint8_t, 256> reply_{};
};

} // namespace kw
