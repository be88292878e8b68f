#pragma once
// What must hold after every operation, judged from the simulated detector's own
// memory and the frames it received, never from what the tool says it did.
#include "property/engine/Flash_words.hpp"
#include "property/engine/Front_end.hpp"
#include "property/engine/Session_plan.hpp"
#include "sim/Detector_model.hpp"

#include <string>
#include <vector>

namespace kw::property {

struct Violation {
    std::string kind;   // one word, for counting: "false_success", "SEG_D_lost", ...
    std::string detail;
};

// One finished operation as the oracle sees it.
struct Op_record {
    const Op* op = nullptr;
    Outcome outcome;
    Detector_memory before, after;
    std::vector<Sim_frame> requests; // every frame the detector received during the operation
    bool ignore_crc = false;
    bool healthy = false;             // the session's detector has no fault but a late answer
    Words factory_D{};                // SEG_D as the detector left the factory
};

// Success: the detector holds exactly what was meant, under valid CRCs, and the
// backup segment was erased. Failure: the user got a text, the backup segment was
// not erased (unless what was meant is in place), SEG_D holds its factory words
// (or the tool was putting them back when the detector stopped answering), and no
// value went out that came neither from the detector nor from the user.
std::vector<Violation> check(const Op_record& record);

} // namespace kw::property
