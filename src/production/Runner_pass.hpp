#pragma once
#include "platform/Detector_flags.hpp"

#include <cstdint>

namespace kw {

class Clock;
class Process_control;
class Stop_request;

// The runner's waits within one pass of its loop, in milliseconds: each wait lasts
// until more than this much time has passed.
namespace runner_wait {
inline constexpr std::uint32_t after_cycle_ms = 10;
inline constexpr std::uint32_t after_update_1_ms = 250;
inline constexpr std::uint32_t after_update_2_ms = 250;
} // namespace runner_wait

// Returns once more than ms milliseconds have passed on the clock: one sleep, since
// nothing can end the wait sooner (polling would only keep a core awake).
void wait_more_than(Clock& clock, std::uint32_t ms);
// The same, but ends as soon as the stop is requested; true when it was.
bool wait_more_than(Clock& clock, std::uint32_t ms, Stop_request& stop);

// What the runner does in a pass besides waiting. The Qt runner hands each update to
// the user-interface thread and waits for it; the command-line driver acts at once.
class Runner_updates {
public:
    virtual ~Runner_updates() = default;
    // The control cycle itself; a front end may wrap it.
    virtual void cycle(Process_control& control);
    virtual void update_1() = 0; // lamps and values
    virtual void update_2() = 0; // code, value texts, a new detector's acknowledgement
};

// Updates where no window acts on a new detector: greeting it is enough, so each
// detector is reported as new once.
class Greeting_updates final : public Runner_updates {
public:
    explicit Greeting_updates(Detector_flags& flags) : flags_(flags) {}
    void update_1() override {}
    void update_2() override
    {
        if (flags_.new_detector())
            flags_.acknowledge();
    }

private:
    Detector_flags& flags_;
};

// One pass of the runner's loop: a control cycle, then the two updates with their
// waits. With a stop request the pass ends as soon as it comes, at the wait it is in.
void run_runner_pass(Process_control& control, Clock& clock, Runner_updates& updates,
                     Stop_request* stop = nullptr);

} // namespace kw
