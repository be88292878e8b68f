/*
 * Builds the stamp put on a production run's records: the station (the host's name when none is
 * set), the operator, a run identifier from the start time in UTC to the millisecond, and the
 * program's version from the KW_PROGRAM_VERSION build macro.
 */
#include "production/Production_run.hpp"

#include "platform/System_calls.hpp"

#include <cstdio>
#include <ctime>

namespace kw {

std::string program_version()
{
    return KW_PROGRAM_VERSION;
}

std::string host_name()
{
    const std::string name = sys::host_name();
    return name.empty() ? "unknown" : name;
}

std::string run_id_at(std::chrono::system_clock::time_point start)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count();
    // Whole seconds go through strftime and the remaining milliseconds are appended after it, so a
    // time whose milliseconds end in 123 gives the suffix ".123Z".
    const std::time_t seconds = std::time_t(ms / 1000);
    const std::tm tm = sys::utc_time(seconds);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &tm);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", int(ms % 1000));
    return text;
}

Production_run_info production_run_info(const std::string& station, const std::string& operator_name,
                                        std::chrono::system_clock::time_point start)
{
    return Production_run_info{station.empty() ? host_name() : station, operator_name, run_id_at(start),
                               program_version()};
}

} // namespace kw
