/*
 * Passes the arguments to run unchanged, answering on standard output and reporting on standard
 * error.
 */
#include "cli/Cli.hpp"

#include <iostream>

int main(int argc, char** argv)
{
    return kw::cli::run(argc, argv, std::cout, std::cerr);
}
