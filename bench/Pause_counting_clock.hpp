#pragma once
#include "platform/Clock.hpp"

#include <cstdint>

namespace kw {

// The real clock, adding up every pause it is asked for: what a run must wait at the
// least, against which its wall time is measured.
class Pause_counting_clock final : public Clock {
public:
    void sleep_ms(std::uint32_t ms) override
    {
        requested_ms_ += ms;
        real_.sleep_ms(ms);
    }
    std::int64_t now_us() const override { return real_.now_us(); }
    std::uint64_t requested_ms() const { return requested_ms_; }
    void reset() { requested_ms_ = 0; }

private:
    Real_clock real_;
    std::uint64_t requested_ms_ = 0;
};

} // namespace kw
