#pragma once
#include <iosfwd>

namespace kw::cli {

// The whole `kestrel` program: parses the arguments, runs one command and answers
// on out (the command's answer) and err (messages). Returns the exit status.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

} // namespace kw::cli
