/*
 * An output counts as a terminal only if it is a console whose virtual terminal processing is
 * already on or can be switched on. Both standard output and standard error must pass.
 */
#include "cli/Terminal.hpp"

#include <windows.h>

namespace kw::cli {

namespace {

bool console_with_escapes(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return false;
    // SetConsoleMode runs only when the flag is still off, so a mode that already has it is left
    // untouched.
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
           SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

} // namespace

bool output_is_terminal()
{
    return console_with_escapes(STD_OUTPUT_HANDLE) && console_with_escapes(STD_ERROR_HANDLE);
}

} // namespace kw::cli
