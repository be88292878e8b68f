/*
 * Draws the progress line on the given stream. Each set_label first returns the cursor and erases
 * the line with "\r\033[K". It then writes the label, the position, "/maximum" when the maximum is
 * above zero, and, when show_time_left was called, the remaining-time text. clear and the
 * destructor erase the line only if one is shown.
 */
#include "cli/Terminal_progress.hpp"

#include <ostream>

namespace kw::cli {

namespace {
constexpr const char* clear_line = "\r\033[K";
}

Terminal_progress::Terminal_progress(std::ostream& err) : err_(err) {}

Terminal_progress::~Terminal_progress()
{
    clear();
}

void Terminal_progress::clear()
{
    // Only a line already drawn is erased, so a command that never showed progress writes nothing
    // to standard error.
    if (shown_)
        err_ << clear_line << std::flush;
    shown_ = false;
}

void Terminal_progress::set_label(const std::string& text)
{
    err_ << clear_line << text << "  " << position_;
    if (maximum_ > 0)
        err_ << "/" << maximum_;
    if (time_left_) {
        const std::string left = time_left_text(panel_seconds_left(*time_left_, position_));
        if (!left.empty())
            err_ << "  " << left;
    }
    err_ << std::flush;
    shown_ = true;
}

} // namespace kw::cli
