/*
 * Opens the history database for a report without creating it. A missing file or an open error
 * returns null, with the reason in failure.
 */
#include "cli/Report_history.hpp"

#include "cli/Device_context.hpp"

#include <filesystem>

namespace kw::cli {

std::unique_ptr<History_database> open_report_history(Device_context& devices, const std::string& what,
                                                      std::string& failure)
{
    const std::filesystem::path path = devices.history_path();
    // Checked before opening, so a report never brings a new history file into being.
    if (!std::filesystem::exists(path)) {
        failure = "kestrel: report: no " + what + " in the history (" + path.string() + ")";
        return nullptr;
    }
    std::string error;
    auto database = History_database::open(path, error);
    if (!database)
        failure = "kestrel: report: " + error;
    return database;
}

} // namespace kw::cli
