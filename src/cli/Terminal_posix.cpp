/*
 * Reports a terminal only when isatty confirms both standard output and standard error.
 */
#include "cli/Terminal.hpp"

#include <unistd.h>

namespace kw::cli {

bool output_is_terminal()
{
    return ::isatty(STDOUT_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1;
}

} // namespace kw::cli
