#pragma once
#include "hid/PIC16F1455_bootloader.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kw {

class Clock;
class Context;
class HID_platform;

enum class Loop_command { read_present, read_in_system, write_in_system, read_options, write_options };

// One flag per loop address 00..99.
using Loop_flags = std::array<std::uint8_t, PIC16F1455_bootloader::flag_count>;

// What a command read, or what it sent.
struct Loop_outcome {
    bool ok = false;
    Loop_flags flags{};
    std::uint16_t options = 0;
};

// One loop-module command as the loop-module window and kestrel run it: its own
// connection to the dongle's device "B", one request. `log` takes the command's
// lines: its start line ("Odczyt adresów obecnych..."), then the side that failed or
// "OK". A write sends `flags` (the in-system table) or `options` (the option word,
// its high byte cleared).
Loop_outcome run_loop_command(HID_platform& platform, Clock& clock, Context& context, Loop_command command,
                              const Loop_flags& flags, std::uint16_t options,
                              const std::function<void(const std::string&)>& log);

// The lines that show an address table after a command that read or wrote it: the
// table's heading, each address followed by ", ", and "Suma: " with their count.
std::vector<std::string> address_table_lines(Loop_command command, const Loop_flags& flags);

// The addresses whose flag is set, lowest first.
std::vector<int> flagged_addresses(const Loop_flags& flags);

} // namespace kw
