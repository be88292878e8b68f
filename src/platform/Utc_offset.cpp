#include "platform/System_calls.hpp"

#include <cstdio>
#include <cstdlib>

namespace kw::sys {

namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long days_from_civil(long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + long(doe) - 719468;
}

long seconds_of(const std::tm& tm)
{
    return days_from_civil(tm.tm_year + 1900L, unsigned(tm.tm_mon + 1), unsigned(tm.tm_mday)) * 86400L +
           tm.tm_hour * 3600L + tm.tm_min * 60L + tm.tm_sec;
}

} // namespace

// Worked out from the two broken-down times: the Windows C library's %z gives the
// zone's name, not its offset.
std::string utc_offset_text(std::time_t t)
{
    const long minutes = (seconds_of(local_time(t)) - seconds_of(utc_time(t))) / 60;
    const int whole = int(std::labs(minutes) % (24 * 60)); // zones stay within a day
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d%02d", minutes < 0 ? '-' : '+', whole / 60, whole % 60);
    return text;
}

} // namespace kw::sys
