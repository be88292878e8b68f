#pragma once
#include "hid/HID_communication.hpp"

#include <cstddef>
#include <cstdint>

namespace kw {

// The dongle's command set for the TOV loop module: address tables and option word,
// each one request report and one reply report that must echo the command byte.
// Flag i travels as bit (i mod 8) of byte 1 + i div 8.
class PIC16F1455_bootloader : public HID_communication {
public:
    // Command codes, echoed in byte 0 of every reply.
    struct Code {
        static constexpr std::uint8_t read_in_system = 0x60;
        static constexpr std::uint8_t write_in_system = 0x61;
        static constexpr std::uint8_t read_present = 0x62;
        static constexpr std::uint8_t write_options = 0x70;
        static constexpr std::uint8_t read_options = 0x71;
    };
    // One flag per loop address 00..99.
    static constexpr std::size_t flag_count = 100;

    using HID_communication::HID_communication;

    bool read_in_system(std::uint8_t* flags);
    bool write_in_system(const std::uint8_t* flags);
    bool read_present(std::uint8_t* flags);
    bool write_options(std::uint16_t options);
    bool read_options(std::uint16_t* options);

private:
    bool exchange(std::uint8_t* request, std::uint8_t* reply);
    bool read_flags(std::uint8_t command, std::uint8_t* flags);
};

} // namespace kw
