#include "platform/Clock.hpp"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(VirtualClock, AdvancesAtOnceAndRecordsEveryWait)
{
    Virtual_clock clock;
    const auto start = clock.now_us();
    clock.sleep_ms(25);
    clock.sleep_ms(1);
    clock.advance_us(500);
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
    EXPECT_EQ(waits.front(), extra % 7) << "the oldest waits go first";
    EXPECT_EQ(waits.back(), (n - 1) % 7);

    clock.clear_waits();
    EXPECT_EQ(clock.waits_dropped(), 0u);
    EXPECT_TRUE(clock.waits().empty());
    EXPECT_EQ(clock.now_us(), std::int64_t(sum) * 1000) << "clearing the record leaves the time";
}

TEST(RealClock, IsMonotonic)
{
    Real_clock clock;
    const auto a = clock.now_us();
    EXPECT_LE(a, clock.now_us());
}

} // namespace
} // namespace kw
