#pragma once
#include <atomic>

namespace kw::cli {

// Ctrl-C (SIGINT) and SIGTERM set a flag that the long-running commands look at
// after each cycle, so they end cleanly and still give their answer. The handler is
// installed for the guard's lifetime; a second signal while the flag is set ends
// the process at once.
class Interrupt_guard {
public:
    Interrupt_guard();
    ~Interrupt_guard();
    Interrupt_guard(const Interrupt_guard&) = delete;
    Interrupt_guard& operator=(const Interrupt_guard&) = delete;

    const std::atomic<bool>& flag() const;
    bool interrupted() const { return flag().load(); }
    // Ends the command after the current cycle, as Ctrl-C would.
    void request_stop();
};

} // namespace kw::cli
