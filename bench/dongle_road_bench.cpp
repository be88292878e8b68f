// Wall time of a full configuration read and write on the dongle road (real clock,
// simulated dongle answering at once), against the sum of the pauses the link
// must make, and the CPU time per exchange (the polling must not spin).
#include "Pause_counting_clock.hpp"
#include "config/KRV58_procedures.hpp"
#include "platform/Context.hpp"
#include "memory/MSP430_bootloader_USB.hpp"
#include "sim/Scene.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

using namespace kw;

// Process CPU time in seconds, summed over all threads; the difference of two calls is the CPU
// spent between them, so a polling loop that spins shows up here even when wall time looks fine.
double cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One measured span: wall time, the pauses requested through the counting clock, CPU time and the
// number of dongle reports; print divides by pauses_ms and exchanges.
struct Figures {
    double wall_ms = 0;
    double pauses_ms = 0;
    double cpu_ms = 0;
    std::uint64_t exchanges = 0;
};

// Resets the pause count and takes the dongle's report count and both clocks before the run, then
// the differences after it, so exchanges counts only reports made during run. A failed run is
// reported but still measured.
template <class F>
Figures measure(Pause_counting_clock& clock, const Dongle_model& dongle, F run)
{
    clock.reset();
    const auto reports = dongle.report_count();
    const double cpu0 = cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    if (!run())
        std::cerr << "operation failed\n";
    const auto t1 = std::chrono::steady_clock::now();
    Figures f;
    f.cpu_ms = (cpu_seconds() - cpu0) * 1e3;
    f.wall_ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    f.pauses_ms = double(clock.requested_ms());
    f.exchanges = dongle.report_count() - reports;
    return f;
}

// The same pause pattern as one exchange (25, 1, 25, 1 ms) with nothing else: what
// the operating system alone costs in lateness and CPU time on this machine.
Figures bare_pauses(Pause_counting_clock& clock, int exchanges)
{
    // Here exchanges is the number of repetitions of the pause pattern, not a dongle count; 23
    // repetitions request 23 × 52 = 1196 ms.
    clock.reset();
    const double cpu0 = cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < exchanges; ++i)
        for (std::uint32_t ms : {25u, 1u, 25u, 1u})
            clock.sleep_ms(ms);
    Figures f;
    f.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    f.cpu_ms = (cpu_seconds() - cpu0) * 1e3;
    f.pauses_ms = double(clock.requested_ms());
    f.exchanges = std::uint64_t(exchanges);
    return f;
}

// The first field of /proc/loadavg, the one-minute load average; "?" when the file cannot be read.
std::string load_average()
{
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one.empty() ? "?" : one;
}

// The ratio is wall over pauses, e.g. 1230 ms against 1196 ms gives 1.0284; CPU per exchange is
// turned from ms to µs by the factor 1e3.
void print(const char* what, const Figures& f)
{
    std::printf("%-6s exchanges %3llu  wall %8.1f ms  pauses %7.0f ms  ratio %.4f  cpu/exchange %6.1f us\n", what,
                static_cast<unsigned long long>(f.exchanges), f.wall_ms, f.pauses_ms, f.wall_ms / f.pauses_ms,
                f.cpu_ms * 1e3 / double(f.exchanges));
}

} // namespace

int main(int argc, char** argv)
{
    // Number of rounds from the first argument, 3 by default.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    Pause_counting_clock clock;
    Sim_platform platform(clock);
    const Scene_devices devices = build_scene(default_scene(), platform);

    Context context;
    context.console().set_sink({}); // the connection's console lines
    MSP430_bootloader_USB usb(platform, clock, context, Cmpl::automatic);
    // Every procedure below goes through this connection, so a failure to open ends the run with
    // status 1.
    if (!usb.open("B")) {
        std::cerr << "the simulated dongle did not open\n";
        return 1;
    }
    KRV58_procedures proc(&usb);
    proc.set_trace_stream(nullptr);
    // A first read before any timing: a link that does not work stops here with the procedures'
    // own error text.
    if (!proc.read_config()) {
        std::cerr << proc.error_text() << "\n";
        return 1;
    }

    std::printf("load average %s\n", load_average().c_str());
    Figures worst_read, worst_write;
    for (int i = 0; i < rounds; ++i) {
        // A bare baseline in every round, so it sees the same machine load as the read and write
        // next to it.
        print("bare", bare_pauses(clock, 23));
        const Figures r = measure(clock, *devices.dongle, [&] { return proc.read_config(); });
        print("read", r);
        auto values = proc.config();
        // ALM becomes 40, 41, ... so each round's write carries a value different from the round
        // before.
        values.ALM = std::uint16_t(40 + i);
        proc.set_config(values);
        const Figures w = measure(clock, *devices.dongle, [&] { return proc.write_config(); });
        print("write", w);
        // The worst figures start at zero, and max(..., 1.0) keeps that first comparison from
        // dividing by zero pauses, so the first round's figures replace them whenever its ratio is
        // above zero.
        if (r.wall_ms / r.pauses_ms > worst_read.wall_ms / std::max(worst_read.pauses_ms, 1.0))
            worst_read = r;
        if (w.wall_ms / w.pauses_ms > worst_write.wall_ms / std::max(worst_write.pauses_ms, 1.0))
            worst_write = w;
    }
    std::printf("load average %s\n", load_average().c_str());
    // The goal allows the wall time to exceed the mandatory pauses by at most 3 %.
    std::printf("worst read ratio %.4f, worst write ratio %.4f (goal <= 1.03)\n",
                worst_read.wall_ms / worst_read.pauses_ms, worst_write.wall_ms / worst_write.pauses_ms);
    return 0;
}
