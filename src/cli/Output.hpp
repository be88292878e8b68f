#pragma once
#include "platform/Convert.hpp"

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kw {
class Progress_display;
enum class Panel_command;
}

namespace kw::cli {

class Terminal_progress;

using Json = nlohmann::ordered_json;

// Exit statuses of the command line.
inline constexpr int exit_ok = 0;
inline constexpr int exit_failed = 1;
inline constexpr int exit_usage = 2;

// Rows of name and value, printed with the values in one column.
using Rows = std::vector<std::pair<std::string, std::string>>;

// Where a command's answer goes: readable lines, or one JSON document at the end.
class Output {
public:
    // show_progress: long operations report their progress on err (a terminal).
    Output(std::ostream& out, std::ostream& err, bool json, bool show_progress = false);
    ~Output();

    bool json() const { return json_; }

    // Readable mode only (ignored with --json).
    void line(const std::string& text);
    // Text as it stands (CSV), readable mode only.
    void text(const std::string& raw);
    void rows(const Rows& rows, const std::string& indent = "");
    // Standard error in both modes: what the user should notice beside the answer.
    void warning(const std::string& text);

    // The end of a command. success prints the JSON document ({"ok": true, ...}) in
    // JSON mode; failure prints {"ok": false, "error": text, ...} or the text on
    // standard error. Each returns the exit status.
    int success(const Json& body = Json::object());
    int failure(const std::string& text, const Json& extra = Json::object());

    // The progress display for the procedures, or null when progress is not shown.
    Progress_display* progress();
    // The same, telling the time a panel-road command still takes.
    Progress_display* progress(Panel_command command);

private:
    void end_progress();

    std::ostream& out_;
    std::ostream& err_;
    bool json_;
    std::unique_ptr<Terminal_progress> progress_;
};

// Display width of a UTF-8 text (code points; the system's texts have no wide characters).
std::size_t display_width(const std::string& text);
std::string pad_right(const std::string& text, std::size_t width);
using convert::hex4; // "0x%04x"

} // namespace kw::cli
