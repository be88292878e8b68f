/*
 * Simulates the loop module behind the dongle: handle counts each command, picks its fault from
 * one random draw or a fault forced for that command number, then reads or writes the in-system
 * flags, the present flags or the options word. Flags for loop addresses 0..99 travel one bit
 * each, packed from byte 1 on. All state sits under one mutex.
 */
#include "sim/Loop_module_model.hpp"

namespace kw {

namespace {

constexpr std::size_t flags_offset = 1; // packed flags start at byte 1
constexpr std::size_t flag_count = 100;

// Address i goes to byte 1 + i/8, bit i%8, so address 13 lands in byte 2, bit 5. Bits are only
// ORed in, so out must start zeroed.
void pack(const std::array<bool, 100>& flags, Sim_payload& out)
{
    for (std::size_t i = 0; i < flag_count; ++i)
        if (flags[i])
            out[flags_offset + i / 8] |= std::uint8_t(1u << (i % 8));
}

std::array<bool, 100> unpack(const Sim_payload& in)
{
    std::array<bool, 100> flags{};
    for (std::size_t i = 0; i < flag_count; ++i)
        flags[i] = (in[flags_offset + i / 8] >> (i % 8)) & 1u;
    return flags;
}

} // namespace

Loop_module_model::Loop_module_model(Loop_module_setup setup) : setup_(setup), random_(setup.seed) {}

bool Loop_module_model::handles(std::uint8_t command)
{
    using namespace loop_module_command;
    return command == read_in_system || command == write_in_system || command == read_present ||
           command == write_options || command == read_options;
}

std::optional<Sim_payload> Loop_module_model::handle(const Sim_payload& request)
{
    std::lock_guard lock(mutex_);
    ++commands_;
    // The top 53 bits scaled by 2^-53 give a uniform value in [0, 1); drawing on every command
    // keeps the sequence tied to the command count.
    const double u = double(random_() >> 11) * 0x1.0p-53; // one draw per command
    Loop_module_fault fault = Loop_module_fault::none;
    // The ranges stack: with no_answer 0.1 and wrong_echo 0.2, u below 0.1 drops the command and u
    // from 0.1 up to 0.3 garbles the echo.
    if (u < setup_.faults.no_answer)
        fault = Loop_module_fault::no_answer;
    else if (u < setup_.faults.no_answer + setup_.faults.wrong_echo)
        fault = Loop_module_fault::wrong_echo;
    // commands_ is already incremented, so forced numbers count from 1.
    if (auto forced = forced_.find(commands_); forced != forced_.end())
        fault = forced->second;
    if (fault == Loop_module_fault::no_answer)
        return std::nullopt;

    const std::uint8_t code = request[0];
    Sim_payload reply{};
    reply[0] = code;
    switch (code) {
    case loop_module_command::read_in_system:
        pack(setup_.in_system, reply);
        break;
    case loop_module_command::write_in_system:
        setup_.in_system = unpack(request);
        break;
    case loop_module_command::read_present:
        pack(setup_.present, reply);
        break;
    case loop_module_command::write_options:
        // Low byte first: 0x34 then 0x12 set options to 0x1234.
        setup_.options = std::uint16_t(request[1] | request[2] << 8);
        break;
    case loop_module_command::read_options:
        reply[1] = std::uint8_t(setup_.options & 0xFF);
        reply[2] = std::uint8_t(setup_.options >> 8);
        break;
    default:
        return std::nullopt;
    }
    // The command has already been applied; only the echoed code changes, e.g. 0x60 comes back as
    // 0xE0.
    if (fault == Loop_module_fault::wrong_echo)
        reply[0] = std::uint8_t(code ^ 0x80);
    return reply;
}

void Loop_module_model::force_fault(std::uint64_t command_number, Loop_module_fault fault)
{
    std::lock_guard lock(mutex_);
    forced_[command_number] = fault;
}

std::uint64_t Loop_module_model::command_count() const
{
    std::lock_guard lock(mutex_);
    return commands_;
}

std::array<bool, 100> Loop_module_model::in_system() const
{
    std::lock_guard lock(mutex_);
    return setup_.in_system;
}

std::array<bool, 100> Loop_module_model::present() const
{
    std::lock_guard lock(mutex_);
    return setup_.present;
}

std::uint16_t Loop_module_model::options() const
{
    std::lock_guard lock(mutex_);
    return setup_.options;
}

void Loop_module_model::set_present(const std::array<bool, 100>& present)
{
    std::lock_guard lock(mutex_);
    setup_.present = present;
}

} // namespace kw
