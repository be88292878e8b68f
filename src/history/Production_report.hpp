#pragma once
#include "history/History_database.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kw {

// One detector's line in a production report.
struct Production_row {
    int number = 0;                       // in the order of the run
    std::optional<std::int64_t> sequence; // the production log's, when a log took it
    std::optional<int> address;           // the address it was left with
    std::string detector;                 // production identifier, "" when not read
    std::string code;                     // program code, "" when unknown
    std::string result;                   // "ok", "incomplete", "stopped", "failed"
    bool ok = false;
    std::string message;                  // why it is not ok
};

// A production run as the report shows it: who ran it where and when, its counts and
// a row per detector.
struct Production_report {
    std::string run;
    std::string station, operator_name, version;
    std::string started, finished; // the times of its first and last record
    int passed = 0, failed = 0, incomplete = 0, stopped = 0;
    std::vector<Production_row> rows;
    int total() const { return int(rows.size()); }
};

// The run of that id, or the latest one; false with the reason (none in the history too).
bool production_report(const History_database& history, const std::optional<std::string>& run,
                       Production_report& report, std::string& error);

// CSV: a header line, then one line per row (sequence, number, address, detector, code,
// result, message).
std::string production_report_csv(const Production_report& report);

} // namespace kw
