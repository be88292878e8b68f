/*
 * Loads one production run from the report history and shows it as a table with a totals line, a
 * CSV text or a PDF file, always building a JSON body as well. report_json gathers the run's
 * header fields and, through row_json, every row. The PDF is written first, so a failed write ends
 * the command before anything else is shown. With --csv the CSV text is the whole answer and the
 * body is not handed to out.success.
 */
#include "cli/Arguments.hpp"
#include "cli/Commands.hpp"
#include "cli/Device_context.hpp"
#include "cli/Output.hpp"
#include "cli/Report_history.hpp"
#include "history/Production_report.hpp"

#if KW_REPORTS
#include "report/Gui_for_reports.hpp"
#include "report/Production_pdf.hpp"
#endif

namespace kw::cli {

namespace {

// Absent optional fields and empty strings both become JSON null; number and ok are always
// present.
Json row_json(const Production_row& r)
{
    const auto or_null = [](const auto& value) { return value ? Json(*value) : Json(nullptr); };
    // Only an empty string counts as missing, so a detector named " " is kept as text.
    const auto text_or_null = [](const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); };
    return Json{{"sequence", or_null(r.sequence)},   {"number", r.number},
                {"address", or_null(r.address)},     {"detector", text_or_null(r.detector)},
                {"code", text_or_null(r.code)},      {"result", r.result},
                {"ok", r.ok},                        {"message", text_or_null(r.message)}};
}

// Columns are 7, 5, 7, 16 and 10 wide, matching the heading in command_report_production.
std::string row_line(const Production_row& r)
{
    // Example: sequence 3 gives "3", and an absent address gives "-".
    const auto number = [](const auto& v) { return v ? std::to_string(*v) : std::string("-"); };
    return pad_right(number(r.sequence), 7) + pad_right(std::to_string(r.number), 5) + pad_right(number(r.address), 7)
        + pad_right(r.detector.empty() ? "-" : r.detector, 16) + pad_right(r.code.empty() ? "-" : r.code, 10)
        + (r.message.empty() ? r.result : pad_right(r.result, 12) + r.message);
}

// Unlike the survey PDF, no site is passed to write_production_pdf.
bool write_pdf(const Production_report& report, const Invocation& inv, std::string& error)
{
#if KW_REPORTS
    const Gui_for_reports gui;
    return write_production_pdf(report, inv.pdf, error);
#else
    (void)report;
    (void)inv;
    error = "this kestrel was built without PDF reports";
    return false;
#endif
}

// The "total" value comes from report.total(), not from a stored field.
Json report_json(const Production_report& report)
{
    Json rows = Json::array();
    for (const Production_row& r : report.rows)
        rows.push_back(row_json(r));
    return Json{{"run", Json{{"id", report.run}, {"station", report.station}, {"operator", report.operator_name},
                           {"version", report.version}, {"started", report.started}, {"finished", report.finished},
                           {"passed", report.passed}, {"failed", report.failed}, {"incomplete", report.incomplete},
                           {"stopped", report.stopped}, {"total", report.total()}}},
                {"rows", rows}};
}

} // namespace

// The order is open history, load report, optional PDF, then CSV or text, then the JSON answer;
// each failure returns at once.
int command_report_production(const Invocation& inv, Device_context& devices, Output& out)
{
    std::string failure;
    const auto database = open_report_history(devices, "production run", failure);
    if (!database)
        return out.failure(failure);
    std::string error;
    Production_report report;
    // An empty --run is passed as no run at all, not as a run with an empty name.
    const std::optional<std::string> run = inv.report_run.empty() ? std::nullopt : std::optional(inv.report_run);
    if (!production_report(*database, run, report, error))
        return out.failure("kestrel: report: " + error);

    Json body = report_json(report);
    // A failed PDF ends the command before the table or the CSV text is shown.
    if (!inv.pdf.empty()) {
        if (!write_pdf(report, inv, error))
            return out.failure("kestrel: report: " + inv.pdf + ": " + error + "; nothing was written");
        body["pdf"] = inv.pdf;
    }
    if (inv.csv) {
        out.text(production_report_csv(report));
        return exit_ok;
    }
    // The operator is added to the heading only when non-empty, so no trailing ", " appears.
    if (inv.pdf.empty()) {
        out.line("Produkcja " + report.run + ", " + report.started + ", " + report.station
                 + (report.operator_name.empty() ? "" : ", " + report.operator_name));
        out.line(pad_right("Nr", 7) + pad_right("Lp.", 5) + pad_right("Adres", 7) + pad_right("Czujka", 16)
                 + pad_right("Kod", 10) + pad_right("Wynik", 12) + "Komunikat");
        for (const Production_row& r : report.rows)
            out.line(row_line(r));
        // The totals line prints the same counts as the "run" object in the body, total included.
        out.line("passed " + std::to_string(report.passed) + "  failed " + std::to_string(report.failed)
                 + "  incomplete " + std::to_string(report.incomplete) + "  stopped " + std::to_string(report.stopped)
                 + "  total " + std::to_string(report.total()));
    } else {
        out.line("Zapisano: " + inv.pdf);
    }
    return out.success(body);
}

} // namespace kw::cli
