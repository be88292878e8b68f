#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace kw {

struct Detector_result;

// The plan's limits as the production window sets them ("U0 min" .. "T max" in the
// detector's raw units, and the program code when "Sprawdź kod programu" is ticked).
// A detector whose measured values fall outside is failed; a value that was not
// measured is not judged.
struct Production_limits {
    std::optional<std::int32_t> u0_min, u0_max;
    std::optional<std::int32_t> t_min, t_max;
    std::optional<std::int32_t> program_code;

    // Empty when the result keeps within the limits, otherwise why it does not.
    std::string violation(const Detector_result& result) const;
};

} // namespace kw
