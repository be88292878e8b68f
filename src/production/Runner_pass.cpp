/*
 * Runs one pass of the runner's loop: the control cycle, then the two updates, each followed by a
 * wait of one millisecond more than its span, through the clock's plain or stoppable sleep.
 */
#include "production/Runner_pass.hpp"

#include "platform/Clock.hpp"
#include "platform/Stop_request.hpp"
#include "production/Process_control.hpp"

namespace kw {

namespace {
// A whole millisecond more than the span: the clock's sleeps last at least their span.
std::uint32_t more_than(std::uint32_t ms)
{
    return ms + 1;
}
} // namespace

void wait_more_than(Clock& clock, std::uint32_t ms)
{
    clock.sleep_ms(more_than(ms));
}

bool wait_more_than(Clock& clock, std::uint32_t ms, Stop_request& stop)
{
    return clock.sleep_ms_unless(more_than(ms), stop);
}

void Runner_updates::cycle(Process_control& control)
{
    control.cycle();
}

void run_runner_pass(Process_control& control, Clock& clock, Runner_updates& updates, Stop_request* stop)
{
    // Without a stop request the wait cannot end early, so it reports false and the pass always
    // runs to its end.
    const auto wait = [&](std::uint32_t ms) {
        if (!stop) {
            wait_more_than(clock, ms);
            return false;
        }
        return wait_more_than(clock, ms, *stop);
    };
    updates.cycle(control);
    if (wait(runner_wait::after_cycle_ms))
        return;
    updates.update_1();
    if (wait(runner_wait::after_update_1_ms))
        return;
    updates.update_2();
    wait(runner_wait::after_update_2_ms);
}

} // namespace kw
