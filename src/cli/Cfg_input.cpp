#include "cli/Cfg_input.hpp"

#include "cli/Arguments.hpp"
#include "cli/Output.hpp"
#include "config/Cfg_file.hpp"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace kw::cli {

std::unique_ptr<Editor_model> load_cfg_input(const std::string& path, Output& out)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw Usage_error(path + ": is a folder, not a configuration file");
    auto editor = std::make_unique<Editor_model>();
    const Cfg_read_result result = load_cfg_file(*editor, path);
    if (!result.ok)
        throw Usage_error(path + ": cannot be read");
    if (result.applied == 0)
        throw Usage_error(path + ": no configuration line (TYPE#NAME$KIND=VALUE) in it");
    if (result.skipped > 0)
        out.warning("kestrel: " + path + ": " + std::to_string(result.skipped)
                    + " line(s) skipped (malformed or naming no control)");
    return editor;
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
