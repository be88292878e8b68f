#include "cli/Cfg_input.hpp"

#include "cli/Arguments.hpp"
#include "cli/Output.hpp"
#include "config/Cfg_file.hpp"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace kw::cli {

std::unique_ptr<Editor_model> load_cfg_input(const std::string& path, Output& out)
{
    auto editor = std::make_unique<Editor_model>();
    const Cfg_read_result result = load_cfg_file(*editor, path);
    if (!result.ok)
        throw Usage_error(path + ": " + cfg_problem_text(result));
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
    if (fs::exists(p, ec)) {
        if (::access(path.c_str(), W_OK) != 0)
            throw Usage_error(what + ": " + path + " cannot be written");
        return;
    }
    const fs::path folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0)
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
