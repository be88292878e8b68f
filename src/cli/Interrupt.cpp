#include "cli/Interrupt.hpp"

#include <csignal>
#include <unistd.h>

namespace kw::cli {

namespace {

std::atomic<bool> interrupt_flag{false};
struct sigaction saved_int {};
struct sigaction saved_term {};

void on_signal(int signal)
{
    if (interrupt_flag.load())
        ::_exit(128 + signal);
    interrupt_flag.store(true);
}

} // namespace

Interrupt_guard::Interrupt_guard()
{
    interrupt_flag.store(false);
    struct sigaction action {};
    action.sa_handler = &on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &saved_int);
    sigaction(SIGTERM, &action, &saved_term);
}

Interrupt_guard::~Interrupt_guard()
{
    sigaction(SIGINT, &saved_int, nullptr);
    sigaction(SIGTERM, &saved_term, nullptr);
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
