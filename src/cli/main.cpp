/*
 * Runs the command line, giving its answers to Console_capture's stream and its messages to
 * standard error.
 */
#include "cli/Cli.hpp"
#include "cli/Console_capture.hpp"

#include <iostream>

int main(int argc, char** argv)
{
    kw::cli::Console_capture console;
    return kw::cli::run(argc, argv, console.answer(), std::cerr);
}
