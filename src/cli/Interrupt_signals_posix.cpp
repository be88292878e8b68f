/*
 * Maps SIGINT and SIGTERM to a single handler that receives the conventional exit code, and keeps
 * the earlier actions so that restore puts them back.
 */
#include "cli/Interrupt_signals.hpp"

#include <csignal>
#include <unistd.h>

namespace kw::cli {

namespace {

Interrupt_handler current = nullptr;
struct sigaction saved_int {};
struct sigaction saved_term {};

// The code is 128 plus the signal number, so SIGINT (2) gives 130.
void on_signal(int signal)
{
    if (current)
        current(128 + signal);
}

} // namespace

void install_interrupt_handler(Interrupt_handler handler)
{
    current = handler;
    struct sigaction action {};
    action.sa_handler = &on_signal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls cut off by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    // The earlier actions are saved so that restore_interrupt_handler reinstates them.
    sigaction(SIGINT, &action, &saved_int);
    sigaction(SIGTERM, &action, &saved_term);
}

void restore_interrupt_handler()
{
    sigaction(SIGINT, &saved_int, nullptr);
    sigaction(SIGTERM, &saved_term, nullptr);
    // current is cleared after the old actions are back, so on_signal, while still installed,
    // always has a handler.
    current = nullptr;
}

void end_process_now(int exit_code)
{
    ::_exit(exit_code);
}

} // namespace kw::cli
