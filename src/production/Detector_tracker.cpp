#include "production/Detector_tracker.hpp"

#include "production/Process_control.hpp"

namespace kw {

std::optional<Detector_result> Detector_tracker::follow(const Process_control& control)
{
    std::optional<Detector_result> done;
    if (tracking_ && !control.detector_flags().seen()) {
        // Taken out: the cycle that found the dongle empty left the steps' progress.
        if (!reported_)
            done = finish(control, Detector_outcome::incomplete);
        tracking_ = false;
        last_.reset();
        return done;
    }
    if (!tracking_ && control.detector_flags().seen()) {
        tracking_ = true;
        reported_ = false;
        code_text_.clear();
        ++detectors_;
    }
    if (!tracking_)
        return done;
    if (control.dongle_state() == Process_control::state_present && control.code_number() != 0)
        code_text_ = control.code_text();
    if (!reported_) {
        last_ = Detector_result::from_control(control, detectors_, Detector_outcome::stopped);
        last_->code_text = code_text_;
    }
    // Steps run only after the acknowledgement, so before it nothing counts as done.
    if (!reported_ && control.detector_flags().acknowledged() && control.plan().all_requested_done())
        done = finish(control, Detector_outcome::ok);
    return done;
}

std::optional<Detector_result> Detector_tracker::stop(const Process_control* control)
{
    std::optional<Detector_result> done;
    if (tracking_ && !reported_) {
        if (control)
            done = finish(*control, Detector_outcome::stopped);
        else
            done = last_;
    }
    tracking_ = false;
    reported_ = false;
    last_.reset();
    return done;
}

Detector_result Detector_tracker::finish(const Process_control& control, Detector_outcome outcome)
{
    reported_ = true;
    Detector_result result = Detector_result::from_control(control, detectors_, outcome);
    result.code_text = code_text_;
    return result;
}

} // namespace kw
