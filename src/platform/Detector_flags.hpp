#pragma once
#include <atomic>

namespace kw {

// Whether the control cycle has seen a newly plugged-in detector and whether the
// window (or the command line) has greeted it. They outlive every control, so a
// restarted runner does not greet the same detector twice: one pair per program.
// Written by the runner's cycle and by the greeting, never at the same time (the
// runner waits during the window's update).
class Detector_flags {
public:
    bool seen() const { return seen_.load(); }
    bool acknowledged() const { return acknowledged_.load(); }
    bool new_detector() const { return seen() && !acknowledged(); }

    // A detector answers where none did: seen, not yet greeted.
    void see() { seen_ = true; }
    void acknowledge() { acknowledged_ = true; }
    // No detector (any more).
    void clear()
    {
        seen_ = false;
        acknowledged_ = false;
    }

private:
    std::atomic<bool> seen_{false};
    std::atomic<bool> acknowledged_{false};
};

} // namespace kw
