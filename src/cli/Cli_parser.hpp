#pragma once
#include "cli/Cli_options.hpp"

#include <optional>
#include <string>

namespace kw::cli {

// What the command line asked for: a command to run, or only the help text.
struct Parse_outcome {
    std::optional<Invocation> invocation;
    std::string help_text;
};

// Parses and validates everything that can be checked without a device or a file's
// content. Throws Usage_error with one line saying what is wrong.
Parse_outcome parse_command_line(int argc, const char* const* argv);

} // namespace kw::cli
