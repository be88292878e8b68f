#include "cli/Cfg_input.hpp"

#include "cli/Arguments.hpp"
#include "cli/Output.hpp"
#include "config/Cfg_file.hpp"
#include "config/Editor_codec.hpp"
#include "platform/System_calls.hpp"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace kw::cli {

Cfg_input load_cfg_input(const std::string& path, Output& out)
{
    Cfg_input input{std::string(), std::make_unique<Editor_model>()};
    Cfg_read_result result = read_cfg_file_text(sys::path_from_text(path), input.text);
    if (result.problem == Cfg_file_problem::none)
        result = read_cfg_text(*input.editor, input.text);
    if (!result.ok)
        throw Usage_error(path + ": " + cfg_problem_text(result));
    if (result.applied == 0)
        throw Usage_error(path + ": no configuration line (TYPE#NAME$KIND=VALUE) in it");
    if (result.skipped > 0)
        out.warning("kestrel: " + path + ": " + std::to_string(result.skipped)
                    + " line(s) skipped (malformed or naming no control)");
    return input;
}

KRV58_flash_config settings_over(const Cfg_input& file, const KRV58_flash_config& read)
{
    // The file applied over the detector's values, as the window applies a file
    // loaded after a read; the origins then tell which controls the file set.
    Editor_model editor;
    decode_config(editor, read);
    read_cfg_text(editor, file.text);
    const KRV58_flash_config merged = encode_config_over(
        editor, read, [&](std::string_view name) { return editor.origin(name) == Value_origin::file; });
    // What no control shows is the detector's own only when its SEG_C verified: words
    // accepted under "Ignoruj CRC" may be erased or half written, so then those bits
    // take what the settings encode, as a whole-page write sends them.
    if (read.calc_CRC_C == read.CRC_C)
        return merged;
    return with_unshown_bits_of(merged, encode_config(editor));
}

void check_writable(const std::string& path, const std::string& what)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p = sys::path_from_text(path);
    if (fs::is_directory(p, ec))
        throw Usage_error(what + ": " + path + " is a folder");
    if (fs::exists(p, ec) && !sys::writable(path.c_str()))
        throw Usage_error(what + ": " + path + " cannot be written");
    // The file is saved as a new one beside it that then takes its place.
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec) || !sys::writable(sys::path_text(folder).c_str()))
        throw Usage_error(what + ": " + path + " cannot be created");
}

std::string cfg_problem_text(const Cfg_read_result& result)
{
    switch (result.problem) {
    case Cfg_file_problem::not_a_file:
        return "not a regular file (a folder, a device or a pipe), so not a configuration file";
    case Cfg_file_problem::too_large:
        return "larger than " + std::to_string(max_cfg_file_bytes / 1024) + " KiB, so not a configuration file";
    case Cfg_file_problem::cannot_open:
    case Cfg_file_problem::read_failed:
    case Cfg_file_problem::none: break;
    }
    std::string text = "cannot be read";
    if (result.error_number != 0)
        text += std::string(": ") + std::strerror(result.error_number);
    return text;
}

} // namespace kw::cli
