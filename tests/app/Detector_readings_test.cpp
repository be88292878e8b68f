// The temperature plausibility check and the dirt scale of a read.
#include "app/Detector_readings.hpp"

#include <gtest/gtest.h>

namespace kw::readings {
namespace {

TEST(Detector_readings, temperature_limits)
{
    struct Case {
        double t1, t2;
        bool plausible;
    };
    const Case cases[] = {
        {20.0, 24.0, true},  {24.0, 20.0, true},  {20.0, 24.1, false}, {24.1, 20.0, false},
        {-0.1, 0.0, false},  {0.0, 0.0, true},    {0.0, -0.1, false},  {40.0, 40.0, true},
        {40.1, 40.0, false}, {40.0, 40.1, false}, {25.6, 25.8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t1 << " " << c.t2);
        EXPECT_EQ(temperatures_plausible(c.t1, c.t2), c.plausible);
    }
}

TEST(Detector_readings, dirt_scale)
{
    struct Case {
        std::uint16_t reading, U0, UR, URC;
        std::optional<int> position;
    };
    const Case cases[] = {
        {300, 100, 500, 65535, 51}, // half way between U0 and UR
        {50, 100, 500, 65535, 1},   // below U0 counts as U0 + 1
        {300, 100, 500, 400, 67},   // a URC below 900 replaces UR
        {300, 100, 500, 900, 51},   // 900 itself does not
        {300, 100, 100, 65535, std::nullopt}, // no scale: the bars keep their place
        {900, 100, 500, 65535, 201},          // past UR; the window shows the bar full
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reading << " " << c.U0 << " " << c.UR << " " << c.URC);
        EXPECT_EQ(dirt_position(c.reading, c.U0, c.UR, c.URC), c.position);
    }
}

} // namespace
} // namespace kw::readings
