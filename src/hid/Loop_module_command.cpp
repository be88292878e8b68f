/*
 * Runs one loop-module command over a fresh dongle connection and formats address tables for
 * display. run_loop_command() prepares the outcome, connects to device "B" and logs the command's
 * start line. It then logs a USB-side error when not connected, a module-side error when the
 * request fails, or OK. The outcome's flags and options serve as the input for writes and the
 * output for reads.
 */
#include "hid/Loop_module_command.hpp"

#include "hid/Tov_options.hpp"
#include "hid/Tov_texts.hpp"

namespace kw {

namespace {

constexpr const char* dongle_device_name = "B";

const char* start_line(Loop_command command)
{
    switch (command) {
    case Loop_command::read_present: return tov_text::reading_present;
    case Loop_command::read_in_system: return tov_text::reading_in_system;
    case Loop_command::write_in_system: return tov_text::writing_in_system;
    case Loop_command::read_options: return tov_text::reading_options;
    case Loop_command::write_options: break;
    }
    // write_options leaves the switch and lands here, as does any value outside the enumeration.
    return tov_text::writing_options;
}

bool request(PIC16F1455_bootloader& dongle, Loop_command command, Loop_outcome& outcome)
{
    switch (command) {
    case Loop_command::read_present: return dongle.read_present(outcome.flags.data());
    case Loop_command::read_in_system: return dongle.read_in_system(outcome.flags.data());
    case Loop_command::write_in_system: return dongle.write_in_system(outcome.flags.data());
    case Loop_command::read_options: return dongle.read_options(&outcome.options);
    case Loop_command::write_options: break;
    }
    // Same layout as start_line(): write_options, and any unlisted value, reach the call after the
    // switch.
    return dongle.write_options(outcome.options);
}

} // namespace

Loop_outcome run_loop_command(HID_platform& platform, Clock& clock, Context& context, Loop_command command,
                              const Loop_flags& flags, std::uint16_t options,
                              const std::function<void(const std::string&)>& log)
{
    Loop_outcome outcome;
    // Only write_in_system sends the caller's flags; every other command starts from an all-zero
    // table that a read fills in.
    outcome.flags = command == Loop_command::write_in_system ? flags : Loop_flags{};
    // The option word is masked with Tov_options::byte_mask only for write_options; the other
    // commands start from 0.
    outcome.options = command == Loop_command::write_options ? std::uint16_t(options & Tov_options::byte_mask) : 0;
    PIC16F1455_bootloader dongle(platform, clock, context);
    dongle.connect(dongle_device_name);
    log(start_line(command));
    if (!dongle.is_connected()) {
        log(tov_text::usb_side_error);
        // A failed command still returns what was prepared, with ok left false.
        return outcome;
    }
    if (!request(dongle, command, outcome)) {
        log(tov_text::module_side_error);
        return outcome;
    }
    log(tov_text::ok);
    outcome.ok = true;
    return outcome;
}

std::vector<int> flagged_addresses(const Loop_flags& flags)
{
    std::vector<int> addresses;
    for (std::size_t address = 0; address < flags.size(); ++address) {
        if (flags[address])
            addresses.push_back(int(address));
    }
    return addresses;
}

std::vector<std::string> address_table_lines(Loop_command command, const Loop_flags& flags)
{
    const std::vector<int> addresses = flagged_addresses(flags);
    std::string list;
    for (int address : addresses)
        list += std::to_string(address) + tov_text::list_separator;
    const char* heading = command == Loop_command::read_present ? tov_text::present : tov_text::in_system;
    // Example: flags set at 3 and 17 under read_present give the present heading, "3, 17, " with
    // its trailing separator, and the sum line ending in 2; every other command gets the in-system
    // heading.
    return {heading, list, tov_text::sum + std::to_string(addresses.size())};
}

} // namespace kw
