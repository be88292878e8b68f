#pragma once
#include "production/Detector_result.hpp"
#include "production/Production_limits.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace kw {

class Process_control;

// Follows the detectors of one production run from the runner's second update and
// says when each one is finished: every requested step done (and what was written
// read back), given up, taken out or replaced by another before that, or still in
// the dongle when the run stops. Each detector is finished exactly once. A detector
// that an earlier runner already greeted counts as well: it is in the dongle all the same.
class Detector_tracker {
public:
    // A detector whose steps are all done but whose values fall outside is failed.
    void set_limits(const Production_limits& limits) { limits_ = limits; }

    // After each control cycle, before a new detector is acknowledged; now_ms is the
    // clock's time, for the time each detector took. At most one detector finishes per call.
    std::optional<Detector_result> follow(const Process_control& control, std::int64_t now_ms);
    // The run ends. With the control (its thread ended) the record is taken from it;
    // without, from the state seen at the last follow().
    std::optional<Detector_result> stop(const Process_control* control, std::int64_t now_ms);

    int detectors() const { return detectors_; }  // counted so far, the current one included
    bool tracking() const { return tracking_; }

private:
    Detector_result finish(Detector_result result, Detector_outcome outcome, std::int64_t now_ms);

    Production_limits limits_;
    bool tracking_ = false;  // a detector is in the dongle and counted
    bool reported_ = false;  // ... and its record is out
    std::uint64_t flags_number_ = 0; // which detector of the program's flags it is
    std::string code_text_;  // its identity, kept for when it has gone
    std::int64_t started_ms_ = 0;
    int detectors_ = 0;
    std::optional<Detector_result> last_; // the current detector as last seen answering
};

} // namespace kw
