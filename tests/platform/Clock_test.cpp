/*
 * Tests two clocks. `Virtual_clock` moves its time forward at once on each sleep and keeps exact
 * counts and totals, but holds only the most recent waits in a bounded record. `sleep_ms_unless`
 * reports whether a `Stop_request` ended the wait. `Real_clock` really waits, yet must end a wait
 * as soon as a stop is requested.
 */
#include "platform/Clock.hpp"
#include "platform/Stop_request.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace kw {
namespace {

TEST(VirtualClock, AdvancesAtOnceAndRecordsEveryWait)
{
    Virtual_clock clock;
    const auto start = clock.now_us();
    clock.sleep_ms(25);
    clock.sleep_ms(1);
    clock.advance_us(500);
    // 25 ms + 1 ms gives 26,000 µs, plus the 500 µs advance: 26,500. `advance_us` moves the time
    // without adding a wait.
    EXPECT_EQ(clock.now_us() - start, 26'500);
    EXPECT_EQ(clock.waits(), (std::vector<std::uint32_t>{25, 1}));
    EXPECT_EQ(clock.total_wait_ms(), 26u);
    clock.clear_waits();
    EXPECT_EQ(clock.wait_count(), 0u);
}

// A simulated run of any length keeps the counters exact and only the latest waits.
TEST(VirtualClock, KeepsAFixedNumberOfWaitsHoweverLongTheRun)
{
    Virtual_clock clock;
    const std::size_t extra = 1000;
    // Going 1000 waits past capacity should drop exactly the 1000 oldest.
    const std::size_t n = Virtual_clock::recent_capacity + extra;
    for (std::size_t i = 0; i < n; ++i)
        clock.sleep_ms(std::uint32_t(i % 7));
    EXPECT_EQ(clock.wait_count(), n);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += i % 7;
    EXPECT_EQ(clock.total_wait_ms(), sum);
    EXPECT_EQ(clock.now_us(), std::int64_t(sum) * 1000);
    const auto waits = clock.waits();
    ASSERT_EQ(waits.size(), Virtual_clock::recent_capacity);
    EXPECT_EQ(clock.waits_dropped(), extra);
    // The oldest kept wait is number 1000, and 1000 % 7 gives 6.
    EXPECT_EQ(waits.front(), extra % 7) << "the oldest waits go first";
    EXPECT_EQ(waits.back(), (n - 1) % 7);

    clock.clear_waits();
    EXPECT_EQ(clock.waits_dropped(), 0u);
    EXPECT_TRUE(clock.waits().empty());
    EXPECT_EQ(clock.now_us(), std::int64_t(sum) * 1000) << "clearing the record leaves the time";
}

TEST(VirtualClock, AWaitAStopMayEndIsRecordedUnlessTheStopCameFirst)
{
    Virtual_clock clock;
    Stop_request stop;
    // With no stop the wait is served and recorded, and the call returns false. Once a stop is
    // requested it returns true and records nothing, so only one 251 remains.
    EXPECT_FALSE(clock.sleep_ms_unless(251, stop));
    stop.request();
    EXPECT_TRUE(clock.sleep_ms_unless(251, stop));
    EXPECT_EQ(clock.waits(), (std::vector<std::uint32_t>{251}));
}

// Whether the stop comes before the wait or during it, the wait ends with it: were it
// to sleep its span out instead, this test would take a minute.
TEST(RealClock, AWaitEndsWithTheStop)
{
    Real_clock clock;
    constexpr std::uint32_t minute_ms = 60'000;
    Stop_request early;
    early.request();
    EXPECT_TRUE(clock.sleep_ms_unless(minute_ms, early));

    Stop_request later;
    // The request may land before or during the wait; the check holds either way.
    std::thread requester([&] { later.request(); });
    const auto start = clock.now_ms();
    EXPECT_TRUE(clock.sleep_ms_unless(minute_ms, later));
    requester.join();
    EXPECT_LT(clock.now_ms() - start, std::int64_t(minute_ms));
}

TEST(RealClock, IsMonotonic)
{
    Real_clock clock;
    const auto a = clock.now_us();
    EXPECT_LE(a, clock.now_us());
}

} // namespace
} // namespace kw
