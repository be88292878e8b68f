#include "production/Detector_tracker.hpp"

#include "production/Process_control.hpp"

namespace kw {

std::optional<Detector_result> Detector_tracker::follow(const Process_control& control, std::int64_t now_ms)
{
    std::optional<Detector_result> done;
    const Detector_flags& flags = control.detector_flags();
    // Taken out (no answer for a while), or another production identifier answers:
    // the record is the state last seen while it answered, since the control may
    // already have started afresh for the next one.
    if (tracking_ && (!flags.seen() || flags.number() != flags_number_)) {
        if (!reported_ && last_)
            done = finish(*last_, Detector_outcome::incomplete, now_ms);
        tracking_ = false;
        last_.reset();
    }
    if (!tracking_ && flags.seen()) {
        tracking_ = true;
        reported_ = false;
        flags_number_ = flags.number();
        code_text_.clear();
        started_ms_ = now_ms;
        ++detectors_;
    }
    if (!tracking_ || reported_)
        return done;
    // A cycle without an answer (a glitch, or the dongle away) holds nothing of it.
    if (control.dongle_state() != Process_control::state_present || control.code_number() == 0)
        return done;
    code_text_ = control.code_text();
    last_ = Detector_result::from_control(control, detectors_, Detector_outcome::stopped);
    last_->code_text = code_text_;
    // Steps run only after the acknowledgement, so before it nothing counts as done.
    if (done || !flags.acknowledged())
        return done;
    if (control.detector_failed())
        done = finish(*last_, Detector_outcome::failed, now_ms);
    else if (control.detector_done())
        done = finish(*last_, Detector_outcome::ok, now_ms);
    return done;
}

std::optional<Detector_result> Detector_tracker::stop(const Process_control* control, std::int64_t now_ms)
{
    std::optional<Detector_result> done;
    if (tracking_ && !reported_) {
        const bool answers = control && control->dongle_state() == Process_control::state_present
            && control->code_number() != 0;
        if (answers) {
            Detector_result now = Detector_result::from_control(*control, detectors_, Detector_outcome::stopped);
            now.code_text = code_text_.empty() ? control->code_text() : code_text_;
            done = finish(now, Detector_outcome::stopped, now_ms);
        } else if (last_) {
            done = finish(*last_, Detector_outcome::stopped, now_ms);
        }
    }
    tracking_ = false;
    reported_ = false;
    last_.reset();
    return done;
}

Detector_result Detector_tracker::finish(Detector_result result, Detector_outcome outcome, std::int64_t now_ms)
{
    reported_ = true;
    // A detector given up stays failed however its run ended.
    if (result.outcome != Detector_outcome::failed)
        result.outcome = outcome;
    result.duration_ms = now_ms - started_ms_;
    if (result.outcome == Detector_outcome::ok) {
        result.message.clear();
        if (std::string why = limits_.violation(result); !why.empty()) {
            result.outcome = Detector_outcome::failed;
            result.message = why;
        }
    }
    return result;
}

} // namespace kw
