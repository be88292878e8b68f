#pragma once
#include "production/Detector_result.hpp"

#include <optional>
#include <string>

namespace kw {

class Process_control;

// Follows the detectors of one production run from the runner's second update and
// says when each one is finished: every requested step done, taken out of the
// dongle before that, or still in the dongle when the run stops. A detector that an
// earlier runner already greeted counts as well: it is in the dongle all the same.
class Detector_tracker {
public:
    // After each control cycle, before a new detector is acknowledged. At most one
    // detector finishes per call.
    std::optional<Detector_result> follow(const Process_control& control);
    // The run ends. With the control (its thread ended) the record is taken from it;
    // without, from the state seen at the last follow().
    std::optional<Detector_result> stop(const Process_control* control);

    int detectors() const { return detectors_; }  // counted so far, the current one included
    bool tracking() const { return tracking_; }

private:
    Detector_result finish(const Process_control& control, Detector_outcome outcome);

    bool tracking_ = false;  // a detector is in the dongle and counted
    bool reported_ = false;  // ... and its record is out
    std::string code_text_;  // its identity, kept for when it has gone
    int detectors_ = 0;
    std::optional<Detector_result> last_; // the current detector as last seen
};

} // namespace kw
