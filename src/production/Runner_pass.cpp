#include "production/Runner_pass.hpp"

#include "platform/Clock.hpp"
#include "production/Process_control.hpp"

namespace kw {

void wait_more_than(Clock& clock, std::uint32_t ms)
{
    const std::int64_t start_us = clock.now_us();
    const std::int64_t span_us = std::int64_t(ms) * 1000;
    while (clock.now_us() - start_us <= span_us)
        clock.sleep_ms(runner_wait::poll_ms);
}

void run_runner_pass(Process_control& control, Clock& clock, Runner_updates& updates)
{
    control.cycle();
    wait_more_than(clock, runner_wait::after_cycle_ms);
    updates.update_1();
    wait_more_than(clock, runner_wait::after_update_1_ms);
    updates.update_2();
    wait_more_than(clock, runner_wait::after_update_2_ms);
}

} // namespace kw
