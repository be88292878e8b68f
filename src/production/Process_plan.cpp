/*
 * Stores, per production step, whether the operator requested it and whether it is done, indexed
 * by the Process_step value, and answers the queries the control, the driver and the log make over
 * those flags. init replaces every flag at once, so a plan reused for a new detector starts with
 * nothing done. The name table below shares the enum's index order, so the two must be changed
 * together.
 */
#include "production/Process_plan.hpp"

namespace kw {

namespace {
// Indexed by the step's enum value; moving an entry here without moving the enum would make the
// log print the wrong step name.
constexpr std::array<std::string_view, process_step_count> step_names{
    "read_address", "write_address", "read_u0",       "write_u0", "read_ur",
    "write_ur",     "read_u0_flash", "read_t",        "read_config", "write_config",
};
// The result lamp looks at the steps before the configuration steps only.
constexpr int steps_counted_by_all_done = 8;
} // namespace

std::string_view process_step_name(Process_step step)
{
    // The cast index relies on the enum running from 0 to process_step_count - 1 with no gaps.
    return step_names[static_cast<std::size_t>(step)];
}

void Process_plan::init(bool read_address, bool write_address, bool read_u0, bool write_u0,
                        bool read_ur, bool write_ur, bool read_u0_flash, bool read_t,
                        bool read_config, bool write_config, std::int32_t address, std::int32_t ur)
{
    const std::array<bool, process_step_count> wanted{read_address, write_address, read_u0,
                                                      write_u0,     read_ur,       write_ur,
                                                      read_u0_flash, read_t,       read_config,
                                                      write_config};
    // Each step starts not done, whatever it held before.
    for (int i = 0; i < process_step_count; ++i)
        steps_[i] = Flags{static_cast<std::uint8_t>(wanted[i] ? 1 : 0), 0};
    address_ = address;
    ur_ = ur;
}

std::vector<std::string> Process_plan::requested_step_names(bool done_only) const
{
    std::vector<std::string> names;
    for (int i = 0; i < process_step_count; ++i) {
        const auto step = static_cast<Process_step>(i);
        // With done_only false every requested step is listed. With done_only true, only the
        // requested steps that are also done are listed: for example, read_address and write_u0
        // requested with only read_address done gives just "read_address".
        if (requested(step) && (!done_only || done(step)))
            names.emplace_back(process_step_name(step));
    }
    return names;
}

void Process_plan::clear_all_done()
{
    for (auto& f : steps_)
        f.done = 0;
}

bool Process_plan::all_done() const
{
    // Only indexes 0 to 7 (read_address to read_t) are checked, so read_config and write_config
    // never hold this back. A plan with nothing requested answers true.
    for (int i = 0; i < steps_counted_by_all_done; ++i)
        if (steps_[i].requested && !steps_[i].done)
            return false;
    return true;
}

bool Process_plan::all_requested_done() const
{
    for (const auto& f : steps_)
        if (f.requested && !f.done)
            return false;
    return true;
}

bool Process_plan::any_requested() const
{
    for (const auto& f : steps_)
        if (f.requested)
            return true;
    return false;
}

} // namespace kw
