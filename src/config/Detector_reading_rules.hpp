#pragma once
#include <cstdint>
#include <optional>

namespace kw {

// The checks and scales applied to what a read brings beside the configuration.
namespace readings {

inline constexpr double max_temperature_difference = 4.0; // °C between the two thermistors
inline constexpr double min_temperature = 0.0;
inline constexpr double max_temperature = 40.0;
inline constexpr std::uint16_t urc_valid_below = 900; // a URC below this replaces UR
inline constexpr int dirt_bar_max = 100;

// False when the two thermistors disagree by more than 4 °C or either lies outside 0..40 °C.
bool temperatures_plausible(double t1, double t2);

// Position of the dirt bars for a dust reading between U0 (0 %) and UR (100 %, or URC
// when that is below 900), plus one; nothing when the scale is empty (UR equals U0),
// in which case the bars keep their position.
std::optional<int> dirt_position(std::uint16_t reading, std::uint16_t U0, std::uint16_t UR, std::uint16_t URC);

// The same as the bars show it: 0..100, a reading beyond UR stays at 100.
std::optional<int> dirt_percent(std::uint16_t reading, std::uint16_t U0, std::uint16_t UR, std::uint16_t URC);

} // namespace readings
} // namespace kw
