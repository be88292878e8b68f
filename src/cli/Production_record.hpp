#pragma once
#include "cli/Output.hpp"
#include "production/Detector_result.hpp"

#include <string>

namespace kw::cli {

// One finished detector as the command line reports it: a readable line with the
// production window's captions, and a JSON object.
std::string production_line(const Detector_result& result);
Json production_json(const Detector_result& result);

} // namespace kw::cli
