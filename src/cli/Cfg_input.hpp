#pragma once
#include "config/Cfg_file.hpp"
#include "config/Editor_model.hpp"

#include <memory>
#include <string>

namespace kw::cli {

class Output;

// A .cfg file loaded into the advanced page over its start-up state, as the main
// window does on "Odczytaj z pliku...". Throws Usage_error when the file cannot be
// read or holds no configuration line at all (so a wrong file never reaches a
// detector); skipped lines are reported as a warning.
std::unique_ptr<Editor_model> load_cfg_input(const std::string& path, Output& out);

// Why a .cfg file was not read, for the one-line message.
std::string cfg_problem_text(const Cfg_read_result& result);

// Throws Usage_error unless path can be created or replaced (checked before a
// device is touched; the file itself is written afterwards).
void check_writable(const std::string& path, const std::string& what);

} // namespace kw::cli
