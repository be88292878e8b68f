#pragma once
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

#include "config/Editor_model.hpp"
#include "platform/Atomic_file.hpp"

namespace kw {

// Why a .cfg file was not read (whole).
enum class Cfg_file_problem {
    none,
    cannot_open, // missing, no permission, ...: error_number says what
    not_a_file,  // a folder, a device, a pipe: nothing that ends like a settings file
    too_large,   // larger than any settings file can be
    read_failed, // the read failed part way
};

// A settings file has 51 short lines; a file larger than this is something else, and
// a device that never ends must not be read for ever.
inline constexpr std::uintmax_t max_cfg_file_bytes = 1024 * 1024;

// What reading a .cfg text did: lines applied to a control, and lines skipped
// (malformed, unknown name, name of another kind of control, too long). Blank lines
// count as neither.
struct Cfg_read_result {
    bool ok = true; // false: the file could not be opened or a read failed part way
    int applied = 0;
    int skipped = 0;
    Cfg_file_problem problem = Cfg_file_problem::none;
    int error_number = 0; // errno of a failed open or read
};

// The 51 lines of the controls a file carries, in their fixed order, each ended by CR LF.
std::string write_cfg_text(const Editor_model& model);

// Applies one line (without its line end): CKB/RAB tick or select on exactly "true"
// and clear otherwise, CMB selects the item (0 when VALUE is not a decimal integer,
// no selection outside the items), SPE sets the value (0 when not a decimal integer,
// then brought into range). The control's rules run at once; what they set takes
// the origin "file". False when skipped.
bool apply_cfg_line(Editor_model& model, std::string_view line);

// Applies every line in file order. CR LF, LF and a lone CR all end a line.
// Never throws; controls not named keep their state.
Cfg_read_result read_cfg_text(Editor_model& model, std::string_view text);
Cfg_read_result read_cfg_stream(Editor_model& model, std::istream& in);

// False when the file cannot be opened, written or read. A save is whole or nothing:
// a failed one leaves the old file as it was, and error says why. A load reads the whole
// file before it applies a line, so one that fails applies nothing; a file that is not a
// regular file, or is larger than max_cfg_file_bytes, is refused at once, without
// reading. Neither throws.
bool save_cfg_file(const Editor_model& model, const std::filesystem::path& path, std::string& error,
                   File_system_calls& calls = File_system_calls::system());
bool save_cfg_file(const Editor_model& model, const std::filesystem::path& path);
Cfg_read_result load_cfg_file(Editor_model& model, const std::filesystem::path& path);
// The whole file into text, with the same refusals as a load; nothing is applied.
Cfg_read_result read_cfg_file_text(const std::filesystem::path& path, std::string& text);

} // namespace kw
