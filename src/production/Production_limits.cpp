/*
 * Checks a detector result against optional limits and builds one readable reason per value
 * outside them, joining the reasons with "; ".
 */
#include "production/Production_limits.hpp"

#include "production/Detector_result.hpp"

namespace kw {

namespace {

void judge(std::string& why, const char* name, const std::optional<std::int32_t>& value,
           const std::optional<std::int32_t>& min, const std::optional<std::int32_t>& max)
{
    if (!value)
        return;
    const bool low = min && *value < *min;
    const bool high = max && *value > *max;
    if (!low && !high)
        return;
    // For example, U0 350 with a minimum of 100 and no maximum gives "U0 350 outside 100..-",
    // since a missing bound prints as "-".
    why += (why.empty() ? "" : "; ") + std::string(name) + " " + std::to_string(*value) + " outside "
        + (min ? std::to_string(*min) : std::string("-")) + ".." + (max ? std::to_string(*max) : std::string("-"));
}

std::optional<std::int32_t> widened(const std::optional<std::uint16_t>& value)
{
    // U0 is widened so that it can be judged by the same int32 limits as the temperatures.
    return value ? std::optional<std::int32_t>(*value) : std::nullopt;
}

} // namespace

std::string Production_limits::violation(const Detector_result& r) const
{
    std::string why;
    judge(why, "U0", widened(r.u0), u0_min, u0_max);
    judge(why, "T1", r.t1_raw, t_min, t_max);
    judge(why, "T2", r.t2_raw, t_min, t_max);
    // Unlike the measured values, the code number is compared whenever a program code is set, with
    // no check that it was read.
    if (program_code && r.code_number != *program_code)
        why += (why.empty() ? "" : "; ") + std::string("program code ") + std::to_string(r.code_number)
            + " is not " + std::to_string(*program_code);
    return why;
}

} // namespace kw
