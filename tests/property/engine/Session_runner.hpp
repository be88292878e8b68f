#pragma once
#include "property/engine/Oracle.hpp"
#include "property/engine/Session_plan.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace kw::property {

struct Session_result {
    std::uint64_t seed = 0;
    std::vector<Violation> violations;
    std::string log; // the plan, then each operation with what the user was told
    std::size_t operations = 0;
    std::uint64_t exchanges = 0; // frames the detector received
};

// Builds the session's devices on a virtual clock, runs its operations through
// the tool and judges each one against the detector's memory.
Session_result run_session(const Session_plan& plan);

} // namespace kw::property
