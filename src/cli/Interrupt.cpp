#include "cli/Interrupt.hpp"

#include "cli/Interrupt_signals.hpp"

namespace kw::cli {

namespace {

std::atomic<bool> interrupt_flag{false};

// A second interrupt while the first is still being honoured ends the process at once.
void on_interrupt(int code)
{
    if (interrupt_flag.load())
        end_process_now(code);
    interrupt_flag.store(true);
}

} // namespace

Interrupt_guard::Interrupt_guard()
{
    interrupt_flag.store(false);
    install_interrupt_handler(&on_interrupt);
}

Interrupt_guard::~Interrupt_guard()
{
    restore_interrupt_handler();
}

void Interrupt_guard::request_stop()
{
    interrupt_flag.store(true);
}

const std::atomic<bool>& Interrupt_guard::flag() const
{
    return interrupt_flag;
}

} // namespace kw::cli
