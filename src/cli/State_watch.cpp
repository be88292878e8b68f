/*
 * Turns each control cycle's dongle and detector state into a report only when it changed. change
 * keeps the last reported snapshot, and line and json format a change with its elapsed time. The
 * line is padded into fixed columns.
 */
#include "cli/State_watch.hpp"

#include "production/Process_control.hpp"

#include <cstdio>

namespace kw::cli {

std::optional<Control_state_view> State_watch::change(const Process_control& control)
{
    Control_state_view now{control.dongle_state(), control.detector_state(), control.dongle_text(),
                           control.detector_text(), control.code_text()};
    // The first call always reports. After that, a change in any of the five fields reports again.
    if (last_ && *last_ == now)
        return std::nullopt;
    last_ = now;
    return now;
}

std::string State_watch::line(std::int64_t elapsed_ms, const Control_state_view& s)
{
    char time[32];
    // Eight columns with one decimal: 12500 ms gives "    12.5 s".
    std::snprintf(time, sizeof time, "%8.1f s", double(elapsed_ms) / 1000.0);
    // Column widths come from two fixed status texts, so shorter texts line up behind them and
    // longer ones push the rest of the line right.
    const std::size_t dongle_width = display_width(process_text::dongle_missing);
    const std::size_t detector_width = display_width(process_text::config_read_error);
    return std::string(time) + "  " + pad_right(s.dongle_text, dongle_width) + "  "
        + pad_right(s.detector_text, detector_width) + "  " + s.code_text;
}

Json State_watch::json(std::int64_t elapsed_ms, const Control_state_view& s)
{
    return Json{{"time_ms", elapsed_ms},      {"dongle_state", s.dongle_state}, {"dongle", s.dongle_text},
                {"detector_state", s.detector_state}, {"detector", s.detector_text}, {"code", s.code_text}};
}

} // namespace kw::cli
