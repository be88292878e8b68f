// Memory of a long monitor run on virtual time: the simulated dongle and detector,
// the control cycle and the runner's waits, as `kestrel --simulate --virtual-time
// monitor` runs them. The resident size must stay flat however many cycles go by.
// Argument: number of cycles (default 1000000).
#include "platform/Context.hpp"
#include "production/Process_control.hpp"
#include "production/Runner_pass.hpp"
#include "sim/Scene.hpp"
#include "sim/Sim_platform.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using namespace kw;

// Resident set size now, in kB (VmRSS of /proc/self/status).
long resident_kb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    const long cycles = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000000;
    Virtual_clock clock;
    Sim_platform platform(clock);
    Scene_devices devices = build_scene(default_scene(), platform);
    std::cout.setstate(std::ios::failbit); // the dongle connection's console lines
    Context context;
    Process_control control(false, platform, clock, context);
    control.procedures().set_trace_stream(nullptr);
    Greeting_updates updates(context.detector_flags());

    std::printf("%12s %14s %14s %12s\n", "cycles", "virtual hours", "waits", "resident kB");
    const auto start = std::chrono::steady_clock::now();
    long first_kb = 0;
    long last_kb = 0;
    for (long i = 1; i <= cycles; ++i) {
        run_runner_pass(control, clock, updates);
        if (i == cycles / 10 || i % (cycles / 4 > 0 ? cycles / 4 : 1) == 0) {
            last_kb = resident_kb();
            if (first_kb == 0)
                first_kb = last_kb;
            std::printf("%12ld %14.1f %14zu %12ld\n", i, double(clock.now_ms()) / 3.6e6, clock.wait_count(), last_kb);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld cycles in %.1f s (%.1f us a cycle); resident size grew by %ld kB after the first tenth\n",
                cycles, seconds, seconds * 1e6 / double(cycles), last_kb - first_kb);
    return 0;
}
