#include "production/Production_run.hpp"

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace kw {

std::string program_version()
{
    return KW_PROGRAM_VERSION;
}

std::string host_name()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "unknown";
    return name;
}

std::string run_id_at(std::chrono::system_clock::time_point start)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count();
    const std::time_t seconds = std::time_t(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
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
