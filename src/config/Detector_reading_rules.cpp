/*
 * Tests the two thermistor temperatures for plausibility and places a dust reading on the dirt
 * bars' U0..UR scale, clamped for display.
 */
#include "config/Detector_reading_rules.hpp"

#include <algorithm>
#include <cmath>

namespace kw::readings {

bool temperatures_plausible(double t1, double t2)
{
    return !(std::fabs(t1 - t2) > max_temperature_difference || t1 < min_temperature || t2 < min_temperature ||
             t1 > max_temperature || t2 > max_temperature);
}

// Worked example: U0 100, UR 300, URC 950 (not below 900, so UR stands) and reading 200 give
// (20000 - 10000) / 200 + 1 = 51. A reading of 50 is raised to 101 and gives 1.
std::optional<int> dirt_position(std::uint16_t reading, std::uint16_t U0, std::uint16_t UR, std::uint16_t URC)
{
    int h = reading;
    const int l = U0;
    int m = UR;
    if (h < l)
        h = l + 1;
    if (URC < urc_valid_below)
        m = URC;
    if (m == l)
        return std::nullopt;
    return (100 * h - 100 * l) / (m - l) + 1;
}

std::optional<int> dirt_percent(std::uint16_t reading, std::uint16_t U0, std::uint16_t UR, std::uint16_t URC)
{
    const std::optional<int> position = dirt_position(reading, U0, UR, URC);
    if (!position)
        return std::nullopt;
    return std::clamp(*position, 0, dirt_bar_max);
}

} // namespace kw::readings
