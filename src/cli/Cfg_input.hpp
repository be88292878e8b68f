#pragma once
#include "config/Cfg_file.hpp"
#include "config/Editor_model.hpp"
#include "config/KRV58_flash_config.hpp"

#include <cstddef>
#include <memory>
#include <string>

namespace kw::cli {

class Output;

// A .cfg file named on the command line, read and checked before any device is touched.
struct Cfg_input {
    std::string text; // the file as read, to be applied again over a detector's values
    // The file loaded into the advanced page over its start-up state, as the main
    // window does on "Odczytaj z pliku..." (the working options, CMPL among them).
    std::unique_ptr<Editor_model> editor;
};

// Throws Usage_error when the file cannot be read, is too large, or holds no
// configuration line at all (so a wrong file never reaches a detector); skipped
// lines are reported as a warning.
Cfg_input load_cfg_input(const std::string& path, Output& out);

// The configuration a detector gave, with the file's settings put over it: only the
// settings the file names change (and those their rules set with them, such as the
// alarm current a load choice ticks); every other setting stays as read. The bits no
// control shows stay as read only when the read's SEG_C CRC matched; otherwise they
// take what the settings encode.
KRV58_flash_config settings_over(const Cfg_input& file, const KRV58_flash_config& read);

// Why a .cfg file was not read, for the one-line message.
std::string cfg_problem_text(const Cfg_read_result& result);

// Throws Usage_error unless path can be created or replaced (checked before a
// device is touched; the file itself is written afterwards).
void check_writable(const std::string& path, const std::string& what);

} // namespace kw::cli
