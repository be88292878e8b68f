#include "cli/Cfg_input.hpp"

#include "cli/Arguments.hpp"
#include "cli/Output.hpp"
#include "config/Cfg_file.hpp"
#include "config/Editor_codec.hpp"

#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace kw::cli {

namespace {

// The whole file, or nothing when it cannot be read or is larger than max_bytes.
std::optional<std::string> read_whole(const std::string& path, bool& too_large)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text(Cfg_input::max_bytes + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    if (in.bad())
        return std::nullopt;
    text.resize(std::size_t(in.gcount()));
    too_large = text.size() > Cfg_input::max_bytes;
    return text;
}

} // namespace

Cfg_input load_cfg_input(const std::string& path, Output& out)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw Usage_error(path + ": is a folder, not a configuration file");
    bool too_large = false;
    auto text = read_whole(path, too_large);
    if (!text)
        throw Usage_error(path + ": cannot be read");
    if (too_large)
        throw Usage_error(path + ": larger than " + std::to_string(Cfg_input::max_bytes)
                          + " bytes, not a configuration file");
    Cfg_input input{std::move(*text), std::make_unique<Editor_model>()};
    const Cfg_read_result result = read_cfg_text(*input.editor, input.text);
    if (!result.ok)
        throw Usage_error(path + ": cannot be read");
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
    const fs::path p(path);
    if (fs::is_directory(p, ec))
        throw Usage_error(what + ": " + path + " is a folder");
    if (fs::exists(p, ec) && ::access(path.c_str(), W_OK) != 0)
        throw Usage_error(what + ": " + path + " cannot be written");
    // The file is saved as a new one beside it that then takes its place.
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0)
        throw Usage_error(what + ": " + path + " cannot be created");
}

} // namespace kw::cli
