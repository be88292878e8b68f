// Random sessions of reads and writes on both roads, under the simulator's faults
// and an operator's slips; after every operation the simulated detector's own memory
// must agree with what the user was told. A failing seed prints its log and the line
// that replays it (KW_WRITE_SAFETY_SEED=N).
#include "property/engine/Property_run.hpp"
#include "property/engine/Session_plan.hpp"

#include <gtest/gtest.h>

#include <iostream>

namespace kw::property {
namespace {

constexpr std::uint64_t ci_first_seed = 1;
constexpr std::size_t ci_sessions = 300;

TEST(Write_safety, random_sessions_leave_every_detector_as_the_user_was_told)
{
    const Run_options options = Run_options::from_environment(ci_first_seed, ci_sessions);
    const Run_summary summary = run_sessions(options);
    const std::string program = "build/tests/property/test_property --gtest_filter=Write_safety.random_sessions*";

    if (options.replay && summary.failures.empty())
        std::cout << run_session(make_plan(options.first_seed, options.held_back)).log;
    for (const Session_result& failed : summary.failures)
        ADD_FAILURE() << failed.log << "replay: " << replay_line(failed.seed, options, program);
    EXPECT_EQ(summary.failed_sessions, 0u) << summary.failed_sessions << " of " << summary.sessions
                                           << " sessions broke the property:\n"
                                           << describe_violations(summary);
    EXPECT_EQ(summary.operations > summary.sessions, true) << "the sessions ran no operations";
}

TEST(Write_safety, a_seed_replays_the_same_session)
{
    const Session_plan plan = make_plan(4242, kAwaitingFix);
    EXPECT_EQ(run_session(plan).log, run_session(plan).log);
}

} // namespace
} // namespace kw::property
