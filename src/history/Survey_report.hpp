#pragma once
#include "history/History_database.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kw {

// One detector's line in a survey report.
struct Report_row {
    int address = -1;
    std::string detector; // production identifier, "" when not read
    std::string code;     // program code, "" when not read
    std::optional<int> dirt_percent;
    std::optional<double> T1, T2;
    bool ok = false;
    std::string result;   // "OK", or the error
    std::optional<int> dirt_change; // since the detector's previous visit with a dirt reading
};

// A survey as the report shows it: where and when, and a row per detector.
struct Survey_report {
    Survey survey;
    std::vector<Report_row> rows;
};

// The dirt bar's warning bands: up to a third green, up to two thirds yellow, above red.
namespace dirt_band {
inline constexpr int yellow_from = 33;
inline constexpr int red_from = 67;
} // namespace dirt_band

// The survey of that id, or the latest one; false with the reason (none in the history too).
bool survey_report(const History_database& history, std::optional<std::int64_t> id, Survey_report& report,
                   std::string& error);

// CSV: a header line, then one line per row (address, detector, code, dirt_percent, T1,
// T2, result, dirt_change).
std::string survey_report_csv(const Survey_report& report);

} // namespace kw
