/*
 * Routes a command's answer either to out as readable lines or, in JSON mode, to out as one JSON
 * document written by success or failure. Warnings go to err in both modes. Writers clear the
 * terminal progress line before printing, so output never lands on top of it. Row alignment counts
 * UTF-8 code points through display_width and pad_right, not bytes.
 */
#include "cli/Output.hpp"

#include "cli/Terminal_progress.hpp"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace kw::cli {

Output::Output(std::ostream& out, std::ostream& err, bool json, bool show_progress)
    : out_(out), err_(err), json_(json)
{
    // Without show_progress, progress_ stays null, so both progress() overloads return null and
    // end_progress does nothing.
    if (show_progress)
        progress_ = std::make_unique<Terminal_progress>(err);
}

Output::~Output() = default;

Progress_display* Output::progress()
{
    return progress_.get();
}

Progress_display* Output::progress(Panel_command command)
{
    if (progress_)
        progress_->show_time_left(command);
    return progress_.get();
}

// The progress line goes before anything else is written.
void Output::end_progress()
{
    if (progress_)
        progress_->clear();
}

void Output::line(const std::string& text)
{
    end_progress();
    if (!json_)
        out_ << text << '\n' << std::flush;
}

void Output::rows(const Rows& rows, const std::string& indent)
{
    end_progress();
    if (json_)
        return;
    // Width is the longest name in code points. For example, names "A" and "Kod" give width 3, so
    // "A" is padded to "A  " and both values start in the same column.
    std::size_t width = 0;
    for (const auto& [name, value] : rows)
        width = std::max(width, display_width(name));
    for (const auto& [name, value] : rows)
        out_ << indent << pad_right(name, width) << "  " << value << '\n';
    out_ << std::flush;
}

void Output::text(const std::string& raw)
{
    if (json_)
        return;
    end_progress();
    out_ << raw << std::flush;
}

void Output::warning(const std::string& text)
{
    end_progress();
    err_ << text << '\n' << std::flush;
}

int Output::success(const Json& body)
{
    end_progress();
    if (json_) {
        // ordered_json keeps "ok" first, then the body's keys in their own order.
        Json doc = Json::object();
        doc["ok"] = true;
        for (const auto& [key, value] : body.items())
            doc[key] = value;
        // The replace handler turns invalid UTF-8 into U+FFFD instead of throwing while dumping.
        out_ << doc.dump(2, ' ', false, Json::error_handler_t::replace) << '\n' << std::flush;
    }
    return exit_ok;
}

int Output::failure(const std::string& text, const Json& extra)
{
    end_progress();
    if (json_) {
        Json doc = Json::object();
        doc["ok"] = false;
        doc["error"] = text;
        for (const auto& [key, value] : extra.items())
            doc[key] = value;
        out_ << doc.dump(2, ' ', false, Json::error_handler_t::replace) << '\n' << std::flush;
    } else {
        err_ << text << '\n' << std::flush;
    }
    return exit_failed;
}

std::size_t display_width(const std::string& text)
{
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), which is one per code
    // point: "zaż" is 4 bytes but width 3.
    return std::size_t(std::count_if(text.begin(), text.end(),
                                     [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string pad_right(const std::string& text, std::size_t width)
{
    const std::size_t w = display_width(text);
    // Text already at or beyond the width comes back unchanged; "ab" at width 5 becomes "ab   ".
    return w >= width ? text : text + std::string(width - w, ' ');
}


} // namespace kw::cli
