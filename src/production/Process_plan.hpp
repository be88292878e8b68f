#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

// The production steps, in the fixed order in which the plan stores them.
enum class Process_step : int {
    read_address,
    write_address,
    read_u0,
    write_u0,
    read_ur,
    write_ur,
    read_u0_flash,
    read_t,
    read_config,
    write_config,
};
inline constexpr int process_step_count = 10;

// Short English name of a step, as the production log writes it ("read_address", ...).
std::string_view process_step_name(Process_step step);

// Which production steps the operator asked for and which are done. A plain record,
// copied by value between the window, the control and the runner.
class Process_plan {
public:
    static constexpr std::int32_t default_ur = 600;
    static constexpr std::int32_t default_address = 1;

    void init(bool read_address, bool write_address, bool read_u0, bool write_u0, bool read_ur,
              bool write_ur, bool read_u0_flash, bool read_t, bool read_config, bool write_config,
              std::int32_t address, std::int32_t ur);

    bool requested(Process_step step) const { return flags(step).requested != 0; }
    bool done(Process_step step) const { return flags(step).done != 0; }
    void set_requested(Process_step step, bool on) { flags(step).requested = on ? 1 : 0; }
    void mark_done(Process_step step) { flags(step).done = 1; }
    void clear_done(Process_step step) { flags(step).done = 0; }
    void clear_all_done();

    // Each of the first eight steps (read address to read T) is not requested or done;
    // the two configuration steps do not count.
    bool all_done() const;
    // Every requested step, the configuration steps included, is done.
    bool all_requested_done() const;
    bool any_requested() const;
    // The names of the requested steps in their order (only those done, with done_only),
    // as production records list them.
    std::vector<std::string> requested_step_names(bool done_only) const;

    std::int32_t address() const { return address_; }
    void set_address(std::int32_t address) { address_ = address; }
    std::int32_t ur() const { return ur_; }
    void set_ur(std::int32_t ur) { ur_ = ur; }

    bool operator==(const Process_plan&) const = default;

private:
    struct Flags {
        std::uint8_t requested = 0;
        std::uint8_t done = 0;
        bool operator==(const Flags&) const = default;
    };
    Flags& flags(Process_step step) { return steps_[static_cast<std::size_t>(step)]; }
    const Flags& flags(Process_step step) const { return steps_[static_cast<std::size_t>(step)]; }

    std::array<Flags, process_step_count> steps_{};
    std::int32_t ur_ = default_ur;
    std::int32_t address_ = default_address;
};

} // namespace kw
