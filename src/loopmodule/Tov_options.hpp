#pragma once
#include <cstdint>

namespace kw {

// The TOV39 option byte: the low byte of the module's option word, bit 0 first.
struct Tov_options {
    struct Bit {
        static constexpr std::uint16_t alarm_relay_nc = 1u << 0; // clear: NO
        static constexpr std::uint16_t fault_relay_nc = 1u << 1; // clear: NO
        static constexpr std::uint16_t auto_reset = 1u << 2;
        static constexpr std::uint16_t double_alarm = 1u << 3;
        static constexpr std::uint16_t alarm_delay = 1u << 4;
        static constexpr std::uint16_t second_alarm_delay = 1u << 5;
        static constexpr std::uint16_t additional_reset = 1u << 6;
        static constexpr std::uint16_t lock_malfunction = 1u << 7;
    };

    bool alarm_relay_nc = false;
    bool fault_relay_nc = false;
    bool auto_reset = false;
    bool double_alarm = false;
    bool alarm_delay = false;
    bool second_alarm_delay = false;
    bool additional_reset = false;
    bool lock_malfunction = false;

    // Only the low byte counts; the high byte is not shown.
    static Tov_options from_word(std::uint16_t word);
    // The word the module is sent: the option byte, high byte 0.
    std::uint16_t word() const;

    bool operator==(const Tov_options&) const = default;
};

} // namespace kw
