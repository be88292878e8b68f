#pragma once
#include "production/Production_log.hpp"

#include <chrono>
#include <string>

namespace kw {

// This program's version, stamped on production records.
std::string program_version();
// The host's name, the station's name unless one is set; "unknown" when it has none.
std::string host_name();
// A run identifier for a start of the line at the given time: the UTC time to the
// millisecond, e.g. "20240501T120000.123Z".
std::string run_id_at(std::chrono::system_clock::time_point start);
// The record stamp of a run started now: an empty station means the host's name.
Production_run_info production_run_info(const std::string& station, const std::string& operator_name,
                                        std::chrono::system_clock::time_point start);

} // namespace kw
