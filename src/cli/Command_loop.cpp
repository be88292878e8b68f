/*
 * Runs one loop-module command. The requested addresses become a flag array, run_loop_command
 * executes the command and streams its lines, and the answer is either an address table or the
 * decoded option bits. Output lines are collected first, so that a failed command's last line can
 * be split off and reported as the failure.
 */
#include "cli/Commands.hpp"
#include "cli/Device_context.hpp"
#include "cli/Output.hpp"
#include "hid/Loop_module_command.hpp"
#include "hid/Tov_options.hpp"

namespace kw::cli {

namespace {

// Any Command other than the four listed maps to write_options.
Loop_command loop_command(Command command)
{
    switch (command) {
    case Command::loop_read_present: return Loop_command::read_present;
    case Command::loop_read_in_system: return Loop_command::read_in_system;
    case Command::loop_write_in_system: return Loop_command::write_in_system;
    case Command::loop_read_options: return Loop_command::read_options;
    default: return Loop_command::write_options;
    }
}

int answer_addresses(Output& out, Loop_command command, const Loop_flags& flags)
{
    for (const std::string& line : address_table_lines(command, flags))
        out.line(line);
    return out.success(Json{{"addresses", flagged_addresses(flags)}});
}

int answer_options(Output& out, std::uint16_t word)
{
    // Only the bits kept by Tov_options::byte_mask are decoded, and bit n belongs to
    // tov_option_bits[n]. For example, options 5 sets bits 0 and 2 and clears the rest.
    const unsigned options = word & Tov_options::byte_mask;
    Json bits = Json::object();
    out.line("Opcje TOV39: " + std::to_string(options));
    for (std::size_t n = 0; n < tov_option_bits.size(); ++n) {
        const Tov_option_bit& bit = tov_option_bits[n];
        const bool set = (options >> n) & 1u;
        bits[bit.name] = set;
        // A grouped bit prints its group with its caption, or NO when clear; an ungrouped bit
        // prints a checkbox.
        if (bit.group)
            out.line(std::string("  ") + bit.group + ": " + (set ? bit.caption : "NO"));
        else
            out.line(std::string("  ") + (set ? "[x] " : "[ ] ") + bit.caption);
    }
    return out.success(Json{{"options", options}, {"bits", bits}});
}

} // namespace

int command_loop(const Invocation& inv, Device_context& devices, Output& out)
{
    const Loop_command command = loop_command(inv.command);
    Loop_flags flags{};
    // Each address is used directly as an index into flags.
    for (int a : inv.addresses)
        flags[std::size_t(a)] = 1;
    std::vector<std::string> lines;
    const Loop_outcome outcome =
        run_loop_command(devices.platform(), devices.clock(), devices.context(), command, flags,
                         std::uint16_t(inv.number), [&](const std::string& line) { lines.push_back(line); });
    // A failed command's last line is its failure, which goes out as one.
    const std::string failure = outcome.ok ? std::string() : lines.back();
    if (!outcome.ok)
        lines.pop_back();
    for (const std::string& line : lines)
        out.line(line);
    if (!outcome.ok)
        return out.failure(failure);

    // The option commands answer with the options word, and every other command answers with the
    // returned address flags.
    switch (command) {
    case Loop_command::read_options:
    case Loop_command::write_options: return answer_options(out, outcome.options);
    default: return answer_addresses(out, command, outcome.flags);
    }
}

} // namespace kw::cli
