/*
 * Tallies a finished detector by its outcome, with stopped counted as incomplete.
 */
#include "production/Shift_counters.hpp"

#include "production/Detector_result.hpp"

namespace kw {

void Shift_counters::add(const Detector_result& result)
{
    switch (result.outcome) {
    case Detector_outcome::ok: ++passed_; break;
    case Detector_outcome::failed: ++failed_; break;
    case Detector_outcome::incomplete:
    case Detector_outcome::stopped: ++incomplete_; break;
    }
    // A negative duration means the time is unknown: the detector is tallied but kept out of the
    // mean and last time.
    if (result.duration_ms >= 0) {
        ++timed_;
        time_sum_ms_ += result.duration_ms;
        last_ms_ = result.duration_ms;
    }
}

} // namespace kw
