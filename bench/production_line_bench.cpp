// Time per detector of a production line with the production window's default plan
// (read address, U0, UR, U0 flash, T and the configuration) on the real clock and the
// simulated dongle, against the sum of the waits the runner and the link must make:
// everything beyond them is the program's own cost. Argument: number of detectors.
#include "Pause_counting_clock.hpp"
#include "platform/Context.hpp"
#include "production/Process_control.hpp"
#include "production/Production_driver.hpp"
#include "sim/Scene.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace {

using namespace kw;

Process_plan default_plan()
{
    Process_plan plan;
    plan.init(true, false, true, false, true, false, true, true, true, false, Process_plan::default_address,
              Process_plan::default_ur);
    return plan;
}

std::string load_average()
{
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one.empty() ? "?" : one;
}

} // namespace

int main(int argc, char** argv)
{
    const int detectors = argc > 1 ? std::atoi(argv[1]) : 5;
    Pause_counting_clock clock;
    Sim_platform platform(clock);
    const Scene_devices devices = build_scene(default_scene(), platform);
    Context context;
    context.console().set_sink({});

    std::printf("load average %s\n", load_average().c_str());
    double wall_sum = 0, pauses_sum = 0, worst = 0;
    for (int i = 0; i < detectors; ++i) {
        // The same simulated detector taken out and a new one put in: greeted afresh.
        context.detector_flags().clear();
        Process_control control(true, platform, clock, context);
        control.procedures().set_trace_stream(nullptr);
        Production_settings settings;
        settings.plan = default_plan();
        settings.count = 1;
        Production_driver driver(control, clock, settings);
        Detector_outcome outcome = Detector_outcome::stopped;
        driver.on_result([&](const Detector_result& r) { outcome = r.outcome; });
        std::atomic<bool> stop{false};
        clock.reset();
        const auto t0 = std::chrono::steady_clock::now();
        driver.run(stop);
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        const double pauses = double(clock.requested_ms());
        if (outcome != Detector_outcome::ok)
            std::cerr << "detector " << i + 1 << " not finished ok\n";
        std::printf("detector %2d  wall %7.1f ms  waits %7.0f ms  ratio %.4f\n", i + 1, wall, pauses, wall / pauses);
        wall_sum += wall;
        pauses_sum += pauses;
        worst = std::max(worst, wall / pauses);
    }
    std::printf("load average %s\n", load_average().c_str());
    std::printf("mean per detector: wall %.1f ms, waits %.1f ms, ratio %.4f; worst ratio %.4f (goal <= 1.03)\n",
                wall_sum / detectors, pauses_sum / detectors, wall_sum / pauses_sum, worst);
    return 0;
}
