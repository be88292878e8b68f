#pragma once
#include <cstdint>

namespace kw {

class Clock;
class Process_control;

// The runner's waits within one pass of its loop, in milliseconds: each wait lasts
// until more than this much time has passed.
namespace runner_wait {
inline constexpr std::uint32_t after_cycle_ms = 10;
inline constexpr std::uint32_t after_update_1_ms = 250;
inline constexpr std::uint32_t after_update_2_ms = 250;
inline constexpr std::uint32_t poll_ms = 1;
} // namespace runner_wait

// Returns once more than ms milliseconds have passed on the clock, checking it every
// millisecond rather than sleeping the whole span.
void wait_more_than(Clock& clock, std::uint32_t ms);

// What the runner shows between cycles. The Qt runner hands each call to the
// user-interface thread and waits for it; the command-line driver acts at once.
class Runner_updates {
public:
    virtual ~Runner_updates() = default;
    virtual void update_1() = 0; // lamps and values
    virtual void update_2() = 0; // code, value texts, a new detector's acknowledgement
};

// One pass of the runner's loop: a control cycle, then the two updates with their waits.
void run_runner_pass(Process_control& control, Clock& clock, Runner_updates& updates);

} // namespace kw
