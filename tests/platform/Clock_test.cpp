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

TEST(RealClock, IsMonotonic)
{
    Real_clock clock;
    const auto a = clock.now_us();
    EXPECT_LE(a, clock.now_us());
}

} // namespace
} // namespace kw
