#include <gtest/gtest.h>

#include <vector>

#include "Control_fixture.hpp"
#include "platform/Clock.hpp"
#include "production/Runner_pass.hpp"

namespace kw::test {
namespace {

TEST(Runner_wait, LastsUntilMoreThanTheSpanHasPassedPollingEveryMillisecond)
{
    for (std::uint32_t ms : {0u, 1u, 10u, 250u}) {
        Virtual_clock clock;
        clock.advance_us(123456);
        wait_more_than(clock, ms);
        EXPECT_EQ(clock.wait_count(), ms + 1u) << ms;
        EXPECT_EQ(clock.total_wait_ms(), ms + 1u) << ms;
        for (auto w : clock.waits())
            EXPECT_EQ(w, 1u);
    }
}

class Recording_updates final : public Runner_updates {
public:
    explicit Recording_updates(Clock& clock) : clock_(clock) {}
    void update_1() override { times.push_back({1, clock_.now_ms()}); }
    void update_2() override { times.push_back({2, clock_.now_ms()}); }
    std::vector<std::pair<int, std::int64_t>> times;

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
    EXPECT_EQ(script->opens, 1);
    ASSERT_EQ(updates.times.size(), 2u);
    // The scripted road takes no time, so the waits alone place the updates.
    EXPECT_EQ(updates.times[0], (std::pair<int, std::int64_t>{1, 11}));
    EXPECT_EQ(updates.times[1], (std::pair<int, std::int64_t>{2, 11 + 251}));
    EXPECT_EQ(clock.now_ms(), 11 + 251 + 251);
}

} // namespace
} // namespace kw::test
