/*
 * Checks the raw-reading-to-Celsius conversion three ways: exact values at the calibration rows, a
 * strictly rising, smooth curve over the whole table, and zero for readings outside ten bits.
 */
#include "config/Adc_temperature.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kw {
namespace {

TEST(AdcTemperature, PassesExactlyThroughEveryCalibrationRow)
{
    struct Row {
        int raw;
        double celsius;
    };
    const Row rows[] = {{0, -87.307},  {10, -47.428}, {100, -9.243}, {154, -0.094}, {155, 0.051},
                        {200, 6.001},  {300, 16.680}, {400, 25.641}, {500, 33.895}, {575, 39.967},
                        {576, 40.048}, {600, 42.007}, {700, 50.437}, {800, 59.713}, {900, 70.650},
                        {1000, 84.909}, {1023, 89.019}};
    for (const Row& r : rows)
        EXPECT_EQ(Adc_temperature::to_celsius(r.raw), r.celsius) << "raw " << r.raw;
}

TEST(AdcTemperature, RisesStrictlyAndSmoothly)
{
    double previous_step = 0;
    for (int raw = 1; raw < Adc_temperature::table_size; ++raw) {
        const double step = Adc_temperature::to_celsius(raw) - Adc_temperature::to_celsius(raw - 1);
        ASSERT_GT(step, 0.0) << "raw " << raw;
        // The cold end is steepest and flattens without a bulge between its rows.
        if (raw > 1 && raw <= 20)
            EXPECT_LT(step, previous_step) << "raw " << raw;
        // No kinks at the rows: neighbouring steps differ by little more than rounding.
        if (raw > 30)
            EXPECT_LT(std::fabs(step - previous_step), 0.02) << "raw " << raw;
        // previous_step is 0 until raw 1 is done, which is why both step comparisons start only at
        // raw 2 or later.
        previous_step = step;
    }
}

TEST(AdcTemperature, ReadingsOutsideTenBitsGiveZero)
{
    // 1024 is the first value past ten bits, -1 the first below zero.
    EXPECT_EQ(Adc_temperature::to_celsius(1024), 0.0);
    EXPECT_EQ(Adc_temperature::to_celsius(-1), 0.0);
    EXPECT_EQ(Adc_temperature::to_celsius(65535), 0.0);
}

} // namespace
} // namespace kw
