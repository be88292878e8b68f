/*
 * Lists recorded visits from the history database, filtered by inv.detector. The output is either
 * CSV or a fixed-width table with one line per visit, plus a JSON list. A missing history file
 * yields an empty list and is not created. A file that cannot be opened or queried fails the
 * command with the reason.
 */
#include "cli/Commands.hpp"
#include "cli/Device_context.hpp"
#include "cli/Output.hpp"
#include "history/History_database.hpp"
#include "history/Visit_table.hpp"

#include <iostream>

namespace kw::cli {

namespace {

std::string or_dash(const std::string& text)
{
    return text.empty() ? "-" : text;
}

std::string road_text(const Visit& v)
{
    // A visit with a loop address shows it after the road text, e.g. the road text followed by "
    // 12" for address 12.
    if (v.loop_address)
        return v.road + " " + std::to_string(*v.loop_address);
    return v.road;
}

std::string visit_line(const Visit& v)
{
    // Column widths match the header printed in command_history. A failed visit that has an error
    // message gets it on an indented second line.
    const std::string dirt = v.dirt_percent ? std::to_string(*v.dirt_percent) + "%" : "-";
    std::string line = pad_right(v.time, 25) + pad_right(or_dash(v.station), 14) + pad_right(road_text(v), 10) +
                       pad_right(v.kind, 14) + pad_right(v.ok ? "ok" : "błąd", 6) +
                       pad_right(or_dash(v.detector()), 16) + pad_right(or_dash(v.code()), 10) + pad_right(dirt, 6) +
                       pad_right(or_dash(celsius_text(v.T1)), 7) + or_dash(celsius_text(v.T2));
    if (!v.ok && !v.error.empty())
        line += "\n    " + v.error;
    return line;
}

} // namespace

// Lists what is kept; a history file that is not there yet holds nothing (and is not made).
int command_history(const Invocation& inv, Device_context& devices, Output& out)
{
    const std::filesystem::path path = devices.history_path();
    std::vector<Visit> visits;
    // The existence check avoids opening the database on a missing file, which keeps the file from
    // being made.
    if (std::filesystem::exists(path)) {
        std::string error;
        const auto database = History_database::open(path, error);
        if (!database)
            return out.failure("kestrel: history: " + error);
        if (!database->visits({.detector = inv.detector}, visits, error))
            return out.failure("kestrel: history: " + path.string() + ": " + error);
    }
    // CSV goes out as raw text and returns exit_ok directly, with no JSON answer.
    if (inv.csv) {
        out.text(visits_csv(visits));
        return exit_ok;
    }
    out.line(pad_right("Czas", 25) + pad_right("Stanowisko", 14) + pad_right("Droga", 10) + pad_right("Rodzaj", 14) +
             pad_right("Wynik", 6) + pad_right("Czujka", 16) + pad_right("Kod", 10) + pad_right("Zabr.", 6) +
             pad_right("T1", 7) + "T2");
    Json list = Json::array();
    for (const Visit& v : visits) {
        out.line(visit_line(v));
        list.push_back(visit_json(v));
    }
    return out.success(Json{{"history", path.string()}, {"visits", list}});
}

} // namespace kw::cli
