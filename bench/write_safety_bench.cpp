// The write-safety property over many random sessions on virtual time: how many
// sessions ran, how many broke the property (with the first seeds of each kind of
// violation), and how long it took.
//   bench_write_safety [SESSIONS] [--first-seed N] [--release all|NAME,...]
// --release also runs what kAwaitingFix holds back (KW_WRITE_SAFETY_RELEASE likewise).
#include "property/engine/Property_run.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

namespace {

using namespace kw::property;

// Process CPU time in seconds over all threads, from CLOCK_PROCESS_CPUTIME_ID.
double cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Status 2 for bad arguments keeps them apart from status 1, which means violations.
int usage()
{
    std::cerr << "usage: bench_write_safety [SESSIONS] [--first-seed N] [--release all|NAME,...]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // By default, 10,000 sessions starting at seed 1.
    std::size_t sessions = 10000;
    std::uint64_t first_seed = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option whose value is missing falls through to the digit check and then to usage.
        if (a == "--first-seed" && i + 1 < argc)
            first_seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--release" && i + 1 < argc)
            ::setenv("KW_WRITE_SAFETY_RELEASE", argv[++i], 1);
        else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos)
            sessions = std::strtoull(a.c_str(), nullptr, 10);
        else
            return usage();
    }
    Run_options options = Run_options::from_environment(first_seed, sessions);
    // Set after from_environment so that the command line wins over the environment for seed and
    // count; replay stays off.
    options.first_seed = first_seed;
    options.sessions = sessions;
    options.replay = false;

    const double cpu0 = cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    const Run_summary summary = run_sessions(options, 1);
    const auto t1 = std::chrono::steady_clock::now();
    const double cpu = cpu_seconds() - cpu0;
    const double wall = std::chrono::duration<double>(t1 - t0).count();

    // The last seed is first + sessions − 1, e.g. 1..10000 for the defaults.
    std::printf("sessions:   %zu (seeds %llu..%llu)\n", summary.sessions, (unsigned long long)first_seed,
                (unsigned long long)(first_seed + sessions - 1));
    std::printf("operations: %zu, detector exchanges: %llu\n", summary.operations,
                (unsigned long long)summary.exchanges);
    std::printf("violations: %zu sessions broke the property\n", summary.failed_sessions);
    std::fputs(describe_violations(summary).c_str(), stdout);
    std::string held;
    for (Held_back h : options.held_back)
        held += " " + std::string(name_of(h));
    std::printf("held back: %s\n", held.empty() ? " nothing" : held.c_str());
    // The per-session CPU figure is 0 when no session ran, so nothing is divided by zero.
    std::printf("time:       %.2f s wall, %.2f s CPU (%.3f ms CPU per session)\n", wall, cpu,
                summary.sessions ? 1000.0 * cpu / double(summary.sessions) : 0.0);
    // Only the first failure gets a replay command.
    if (!summary.failures.empty())
        std::printf("replay the first: %s\n",
                    replay_line(summary.failures.front().seed, options,
                                "build/tests/property/test_property --gtest_filter=Write_safety.random_sessions*")
                        .c_str());
    // Exit status 1 as soon as any session broke the property.
    return summary.failed_sessions == 0 ? 0 : 1;
}
