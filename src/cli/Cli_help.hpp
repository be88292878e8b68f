#pragma once
#include <string>

namespace CLI {
class App;
}

namespace kw::cli {

// The text after the option list: exit status, JSON answers, examples.
std::string help_footer();
// The options a command takes from the commands around it (the global options, and
// panel's for the panel commands), for its help.
std::string inherited_options_help(const CLI::App& command);
std::string help_text_of(const CLI::App& app);
// CLI11 messages may span lines; the command line reports one.
std::string one_line(const std::string& message);

} // namespace kw::cli
