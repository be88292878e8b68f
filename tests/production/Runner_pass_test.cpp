/*
 * Checks the runner's timing on a virtual clock. wait_more_than sleeps once for one millisecond
 * past the span, or returns true without sleeping when the stop is already requested.
 * run_runner_pass runs a control cycle, then update 1 and update 2, each after a wait, then one
 * more wait. A stop raised inside update 1 ends the pass at its next wait, and a later pass still
 * runs its cycle but no longer waits.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Control_fixture.hpp"
#include "platform/Clock.hpp"
#include "platform/Stop_request.hpp"
#include "production/Runner_pass.hpp"

namespace kw::test {
namespace {

TEST(Runner_wait, LastsMoreThanTheSpanInOneSleepUnlessAStopEndsIt)
{
    struct Case {
        std::uint32_t ms;
        bool stop;
    };
    // Spans 0, 10 and 250 each expect one sleep of the span plus one (250 gives 251); the last
    // case requests the stop first, so nothing sleeps and the call returns true.
    for (const Case c : {Case{0, false}, Case{10, false}, Case{250, false}, Case{250, true}}) {
        SCOPED_TRACE(testing::Message() << c.ms << (c.stop ? " stopped" : ""));
        const std::vector<std::uint32_t> one_sleep{c.ms + 1};
        Virtual_clock plain;
        wait_more_than(plain, c.ms);
        EXPECT_EQ(plain.waits(), one_sleep);

        Virtual_clock clock;
        Stop_request stop;
        if (c.stop)
            stop.request();
        EXPECT_EQ(wait_more_than(clock, c.ms, stop), c.stop);
        EXPECT_EQ(clock.waits(), c.stop ? std::vector<std::uint32_t>{} : one_sleep);
    }
}

class Recording_updates final : public Runner_updates {
public:
    explicit Recording_updates(Clock& clock) : clock_(clock) {}
    void update_1() override
    {
        times.push_back({1, clock_.now_ms()});
        if (stop_in_update_1)
            stop_in_update_1->request();
    }
    void update_2() override { times.push_back({2, clock_.now_ms()}); }
    std::vector<std::pair<int, std::int64_t>> times;
    Stop_request* stop_in_update_1 = nullptr;

private:
    Clock& clock_;
};

class Runner_pass_test : public Control_fixture {};

TEST_F(Runner_pass_test, CycleThenUpdateOneThenUpdateTwoWithTheRunnersWaits)
{
    Virtual_clock clock;
    auto control = make_control();
    Recording_updates updates(clock);

    run_runner_pass(*control, clock, updates);
    EXPECT_EQ(script->count(Op::open), 1);
    ASSERT_EQ(updates.times.size(), 2u);
    // The scripted road takes no time, so the waits alone place the updates.
    EXPECT_EQ(updates.times[0], (std::pair<int, std::int64_t>{1, 11}));
    // Update 2 follows a further 251 ms wait, at 262, and the pass ends after another 251 ms, at
    // 513.
    EXPECT_EQ(updates.times[1], (std::pair<int, std::int64_t>{2, 11 + 251}));
    EXPECT_EQ(clock.now_ms(), 11 + 251 + 251);
}

TEST_F(Runner_pass_test, AStopEndsThePassAtItsNextWait)
{
    Virtual_clock clock;
    auto control = make_control();
    Recording_updates updates(clock);
    Stop_request stop;
    updates.stop_in_update_1 = &stop;

    run_runner_pass(*control, clock, updates, &stop);
    ASSERT_EQ(updates.times.size(), 1u) << "no update 2 after the stop";
    // Only the 11 ms wait before update 1 ran; the stop set in update 1 skipped the next wait.
    EXPECT_EQ(clock.waits(), (std::vector<std::uint32_t>{11}));

    run_runner_pass(*control, clock, updates, &stop);
    EXPECT_EQ(script->count(Op::open), 2) << "the cycle still runs; the caller's loop looks at the stop";
    EXPECT_EQ(clock.waits(), (std::vector<std::uint32_t>{11})) << "no wait once stopped";
}

} // namespace
} // namespace kw::test
