#pragma once
#include <cstdint>

namespace kw {

struct Detector_result;

// The shift's tally of finished detectors: how many passed, failed or were left
// incomplete (taken out or stopped unfinished), and the time each took from its
// greeting to its end. Kept by the front end, so it outlives restarts of the runner.
class Shift_counters {
public:
    void add(const Detector_result& result);

    int passed() const { return passed_; }
    int failed() const { return failed_; }
    int incomplete() const { return incomplete_; }
    int total() const { return passed_ + failed_ + incomplete_; }
    // Over the detectors whose time is known; -1 before the first.
    std::int64_t mean_ms() const { return timed_ ? time_sum_ms_ / timed_ : -1; }
    std::int64_t last_ms() const { return last_ms_; }

private:
    int passed_ = 0;
    int failed_ = 0;
    int incomplete_ = 0;
    int timed_ = 0;
    std::int64_t time_sum_ms_ = 0;
    std::int64_t last_ms_ = -1;
};

} // namespace kw
