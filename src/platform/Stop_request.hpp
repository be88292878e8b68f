#pragma once
#include <condition_variable>
#include <mutex>

namespace kw {

// A request, from any thread, that a loop stop. A wait on the Clock can be handed one
// and then ends as soon as the request comes instead of sleeping out its span.
class Stop_request {
public:
    void request()
    {
        {
            std::lock_guard lock(mutex_);
            requested_ = true;
        }
        changed_.notify_all();
    }
    bool requested() const
    {
        std::lock_guard lock(mutex_);
        return requested_;
    }

private:
    friend class Real_clock;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool requested_ = false;
};

} // namespace kw
