/*
 * Real_clock sleeps the thread and reads the steady clock; Virtual_clock only moves a counter
 * under its mutex and records each wait. Real_clock's interruptible sleep waits on the
 * Stop_request's own mutex and condition variable, which request() notifies, so a stop ends it
 * early. The base Clock falls back to one whole sleep between two looks at the request.
 */
#include "platform/Clock.hpp"

#include "platform/Stop_request.hpp"
#include "platform/Timer_precision.hpp"

#include <chrono>
#include <thread>

namespace kw {

void Real_clock::sleep_ms(std::uint32_t ms)
{
    // Asked once per thread, on its first sleep, because POSIX timer slack is per thread.
    thread_local const bool precise = ask_for_precise_sleeps();
    (void)precise;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::int64_t Real_clock::now_us() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

bool Real_clock::sleep_ms_unless(std::uint32_t ms, Stop_request& stop)
{
    std::unique_lock lock(stop.mutex_);
    // The predicate is checked before waiting and after each wakeup, so an earlier request returns
    // true at once and a spurious wakeup cannot end the sleep.
    return stop.changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stop.requested_; });
}

bool Clock::sleep_ms_unless(std::uint32_t ms, Stop_request& stop)
{
    if (stop.requested())
        return true;
    sleep_ms(ms);
    return stop.requested();
}

void Virtual_clock::sleep_ms(std::uint32_t ms)
{
    std::lock_guard lock(mutex_);
    // Widened before multiplying, so ms up to 2^32-1 cannot overflow.
    now_us_ += std::int64_t(ms) * 1000;
    ++count_;
    total_ms_ += ms;
    // Dropping the oldest keeps at most recent_capacity entries while count_ goes on counting.
    if (recent_.size() == recent_capacity)
        recent_.pop_front();
    recent_.push_back(ms);
}

std::int64_t Virtual_clock::now_us() const
{
    std::lock_guard lock(mutex_);
    return now_us_;
}

void Virtual_clock::advance_us(std::int64_t us)
{
    std::lock_guard lock(mutex_);
    now_us_ += us;
}

std::vector<std::uint32_t> Virtual_clock::waits() const
{
    std::lock_guard lock(mutex_);
    return {recent_.begin(), recent_.end()};
}

std::uint64_t Virtual_clock::total_wait_ms() const
{
    std::lock_guard lock(mutex_);
    return total_ms_;
}

std::size_t Virtual_clock::wait_count() const
{
    std::lock_guard lock(mutex_);
    return count_;
}

std::size_t Virtual_clock::waits_dropped() const
{
    std::lock_guard lock(mutex_);
    // Example: 70000 waits since the last clear leave 65536 held, so 4464 are dropped.
    return count_ - recent_.size();
}

void Virtual_clock::clear_waits()
{
    std::lock_guard lock(mutex_);
    // now_us_ is left alone: clearing forgets the waits, not the time.
    recent_.clear();
    count_ = 0;
    total_ms_ = 0;
}

} // namespace kw
