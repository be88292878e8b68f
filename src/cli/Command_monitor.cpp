/*
 * Watches the process without running production. Repeated runner passes drive a Process_control,
 * and each state change is printed with the milliseconds since start and collected as a JSON
 * event. It runs until Ctrl-C or until inv.cycles passes are done. It answers only through
 * out.success, with the cycle count and whether it was interrupted.
 */
#include "cli/Commands.hpp"
#include "cli/Device_context.hpp"
#include "cli/Interrupt.hpp"
#include "cli/Output.hpp"
#include "cli/State_watch.hpp"
#include "production/Process_control.hpp"
#include "production/Runner_pass.hpp"

namespace kw::cli {

int command_monitor(const Invocation& inv, Device_context& devices, Output& out)
{
    Interrupt_guard interrupt;
    Process_control control(false, devices.platform(), devices.clock(), devices.context());
    control.set(devices.options().cmpl, devices.options().ignore_crc);
    Greeting_updates updates(control.detector_flags());
    State_watch watch;
    Json events = Json::array();
    const std::int64_t start_ms = devices.clock().now_ms();
    long cycles = 0;

    // With no inv.cycles, only an interrupt ends the loop.
    while (!interrupt.interrupted() && (!inv.cycles || cycles < *inv.cycles)) {
        run_runner_pass(control, devices.clock(), updates);
        ++cycles;
        if (const auto state = watch.change(control)) {
            const std::int64_t elapsed = devices.clock().now_ms() - start_ms;
            out.line(State_watch::line(elapsed, *state));
            events.push_back(State_watch::json(elapsed, *state));
        }
    }
    return out.success(Json{{"cycles", cycles}, {"interrupted", interrupt.interrupted()}, {"events", events}});
}

} // namespace kw::cli
