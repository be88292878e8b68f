#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace kw {

class Stop_request;

// Every wait in the system goes through a Clock, so tests can run the described
// pauses in virtual time and assert them exactly.
class Clock {
public:
    virtual ~Clock() = default;
    virtual void sleep_ms(std::uint32_t ms) = 0;
    // Monotonic time in microseconds since an arbitrary origin.
    virtual std::int64_t now_us() const = 0;
    std::int64_t now_ms() const { return now_us() / 1000; }
    // Sleeps ms, or less when the stop is requested meanwhile (not at all when it
    // already was); true when it was. Without an override: the whole span, then a look.
    virtual bool sleep_ms_unless(std::uint32_t ms, Stop_request& stop);
};

class Real_clock final : public Clock {
public:
    void sleep_ms(std::uint32_t ms) override;
    std::int64_t now_us() const override;
    bool sleep_ms_unless(std::uint32_t ms, Stop_request& stop) override;
};

// Advances at once by the requested amount and records the waits since the last
// clear_waits(): their number and sum, and the latest recent_capacity of them one by
// one, so a simulated run of any length keeps a fixed amount of memory. Safe to share
// between threads (the runner thread and the test thread).
class Virtual_clock final : public Clock {
public:
    static constexpr std::size_t recent_capacity = 65536;

    void sleep_ms(std::uint32_t ms) override;
    std::int64_t now_us() const override;
    void advance_us(std::int64_t us);

    // The latest waits in order (at most recent_capacity of them).
    std::vector<std::uint32_t> waits() const;
    std::uint64_t total_wait_ms() const;
    std::size_t wait_count() const;
    // Waits counted but no longer held one by one.
    std::size_t waits_dropped() const;
    void clear_waits();

private:
    mutable std::mutex mutex_;
    std::int64_t now_us_ = 0;
    std::deque<std::uint32_t> recent_;
    std::size_t count_ = 0;
    std::uint64_t total_ms_ = 0;
};

} // namespace kw
