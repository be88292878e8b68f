// The temperature plausibility check and the dirt scale of a read, shared by the main
// window and the command line.
#include "config/Detector_reading_rules.hpp"

#include <gtest/gtest.h>

namespace kw::readings {
namespace {

TEST(Detector_reading_rules, temperatures_within_0_to_40_and_4_apart_pass)
{
    struct Case {
        double t1, t2;
        bool plausible;
    };
    const Case cases[] = {
        {20.0, 24.0, true},  {24.0, 20.0, true},  {20.0, 24.1, false}, {24.1, 20.0, false},
        {-0.1, 0.0, false},  {0.0, 0.0, true},    {0.0, -0.1, false},  {40.0, 40.0, true},
        {40.1, 40.0, false}, {40.0, 40.1, false}, {25.6, 25.8, true},  {-0.1, 1.0, false},
        {40.1, 39.0, false}, {25.0, -3.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t1 << " " << c.t2);
        EXPECT_EQ(temperatures_plausible(c.t1, c.t2), c.plausible);
    }
}

// The position is the raw scale; the percent is what the bars (and kestrel) show.
TEST(Detector_reading_rules, dirt_runs_from_U0_to_UR_or_URC_below_900)
{
    struct Case {
        std::uint16_t reading, U0, UR, URC;
        std::optional<int> position;
        std::optional<int> percent;
    };
    const Case cases[] = {
        {300, 100, 500, 65535, 51, 51},                   // half way between U0 and UR
        {50, 100, 500, 65535, 1, 1},                      // below U0 counts as U0 + 1
        {300, 100, 500, 400, 67, 67},                     // a URC below 900 replaces UR
        {300, 100, 500, 900, 51, 51},                     // 900 itself does not
        {300, 100, 100, 65535, std::nullopt, std::nullopt}, // no scale: the bars keep their place
        {900, 100, 500, 65535, 201, 100},                 // past UR: the bar shows full
        {2000, 100, 500, 65535, 476, 100},
        {900, 500, 100, 65535, -99, 0},                   // UR below U0 gives a negative share
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reading << " " << c.U0 << " " << c.UR << " " << c.URC);
        EXPECT_EQ(dirt_position(c.reading, c.U0, c.UR, c.URC), c.position);
        EXPECT_EQ(dirt_percent(c.reading, c.U0, c.UR, c.URC), c.percent);
    }
}

} // namespace
} // namespace kw::readings
