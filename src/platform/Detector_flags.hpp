#pragma once
#include <atomic>
#include <cstdint>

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
    // The production identifier of the detector last seen, kept after it has gone.
    std::uint32_t identity() const { return identity_.load(); }
    // Counts the detectors seen, so that one taking another's place between two looks
    // still shows as a different one.
    std::uint64_t number() const { return number_.load(); }

    // A detector answers: seen, and a new one where none was.
    void see(std::uint32_t identity = 0)
    {
        if (!seen_.load())
            ++number_;
        seen_ = true;
        identity_ = identity;
    }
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
    std::atomic<std::uint32_t> identity_{0};
    std::atomic<std::uint64_t> number_{0};
};

} // namespace kw
