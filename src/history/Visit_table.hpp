#pragma once
#include "platform/Convert.hpp"
#include "history/Visit.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kw {

// One visit as kestrel history lists it (the images aside):
//   {"id", "time", "station", "road", "loop_address", "kind", "ok", "error", "detector",
//    "code", "WID", "STATUS", "D", "T", "U0", "UR", "URC", "dust", "CRC_D", "CRC_C",
//    "CRC_B", "dirt_percent", "T1", "T2", "survey"}; unknown values are null.
nlohmann::ordered_json visit_json(const Visit& visit);

// The same columns as CSV: a header line, then one line per visit (RFC 4180 quoting).
std::string visits_csv(const std::vector<Visit>& visits);
using convert::csv_field;

// "12.3" with one decimal, "" for none.
std::string celsius_text(const std::optional<double>& value);

} // namespace kw
