#pragma once

namespace kw::cli {

// The system's way of telling a console program to stop: SIGINT and SIGTERM on POSIX,
// the console control events on Windows. The handler gets the exit code a process
// ended by that event has (128 + signal number on POSIX). One handler at a time.
using Interrupt_handler = void (*)(int exit_code);
void install_interrupt_handler(Interrupt_handler handler);
void restore_interrupt_handler();
// Ends the process without unwinding; safe inside the handler.
[[noreturn]] void end_process_now(int exit_code);

} // namespace kw::cli
