#pragma once
#include "property/engine/Awaiting_fix.hpp"
#include "property/engine/Session_runner.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kw::property {

// Which sessions to run. From the environment:
//   KW_WRITE_SAFETY_SEED=N         one session, seed N, its log printed (a replay)
//   KW_WRITE_SAFETY_FIRST_SEED=N   the first seed of a run (default given by the caller)
//   KW_WRITE_SAFETY_SESSIONS=N     how many sessions
//   KW_WRITE_SAFETY_RELEASE=all    also what kAwaitingFix holds back; or a comma list of
//                                  its names (slow_answer,operator_slips) to release those
struct Run_options {
    std::uint64_t first_seed = 1;
    std::size_t sessions = 1;
    bool replay = false;
    std::vector<Held_back> held_back = {kAwaitingFix.begin(), kAwaitingFix.end()};

    static Run_options from_environment(std::uint64_t first_seed, std::size_t sessions);
    // What is released from kAwaitingFix, as KW_WRITE_SAFETY_RELEASE takes it ("" for nothing).
    std::string released() const;
};

struct Run_summary {
    std::size_t sessions = 0;
    std::size_t failed_sessions = 0;
    std::size_t operations = 0;
    std::uint64_t exchanges = 0;
    std::map<std::string, std::size_t> violations;      // by kind
    std::map<std::string, std::vector<std::uint64_t>> seeds_of; // the first few seeds that showed each kind
    std::vector<Session_result> failures;               // the first few, with their logs
};

Run_summary run_sessions(const Run_options& options, std::size_t failures_kept = 5);

// How to run one seed again, as a shell line.
std::string replay_line(std::uint64_t seed, const Run_options& options, const std::string& program);
// The counts by kind and the first seeds of each, one line each.
std::string describe_violations(const Run_summary& summary);

} // namespace kw::property
