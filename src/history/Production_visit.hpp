#pragma once
#include "history/Visit.hpp"
#include "production/Detector_result.hpp"
#include "production/Production_log.hpp"

#include <optional>

namespace kw {

// One detector finished by the production line as the history keeps it: its identity
// and production identifier where they were read, the address and values it was left
// with, the result, and its run and place in it. The sequence is the production log's,
// none without a log.
Visit production_visit(const Detector_result& result, const Production_run_info& run,
                       std::optional<std::int64_t> sequence);

} // namespace kw
