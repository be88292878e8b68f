#include "cli/Interrupt_signals.hpp"

#include <atomic>
#include <windows.h>

namespace kw::cli {

namespace {

constexpr int exit_code_of_ctrl_c = 128 + 2; // as SIGINT on POSIX, for scripts on both
std::atomic<Interrupt_handler> current{nullptr};

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI on_console_event(DWORD event)
{
    const Interrupt_handler handler = current.load();
    if (!handler)
        return FALSE;
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        handler(exit_code_of_ctrl_c);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void install_interrupt_handler(Interrupt_handler handler)
{
    current.store(handler);
    SetConsoleCtrlHandler(&on_console_event, TRUE);
}

void restore_interrupt_handler()
{
    SetConsoleCtrlHandler(&on_console_event, FALSE);
    current.store(nullptr);
}

void end_process_now(int exit_code)
{
    ExitProcess(UINT(exit_code));
}

} // namespace kw::cli
