/*
 * Loads one survey from the report history and shows it as a fixed-width table, a CSV text or a
 * PDF file, and always builds a JSON body for the answer. Each row goes through row_json for the
 * body and through row_line for the table. A PDF is written before any other output, so if it
 * fails the command ends with only the failure message. With --csv the CSV text is the whole
 * answer and the body is never handed to out.success.
 */
#include "cli/Arguments.hpp"
#include "cli/Commands.hpp"
#include "cli/Device_context.hpp"
#include "cli/Output.hpp"
#include "cli/Report_history.hpp"
#include "history/Survey_report.hpp"
#include "history/Visit_table.hpp"

#if KW_REPORTS
#include "report/Gui_for_reports.hpp"
#include "report/Survey_pdf.hpp"
#endif

namespace kw::cli {

namespace {

// Absent optional values and empty detector or code strings become JSON null rather than 0 or "",
// so a consumer can tell "not measured" from a real value.
Json row_json(const Report_row& r)
{
    // Works for any type that tests as a bool and dereferences, such as std::optional: an empty
    // dirt_percent gives null, a value of 12 gives 12.
    const auto or_null = [](const auto& value) { return value ? Json(*value) : Json(nullptr); };
    return Json{{"address", r.address},
                {"detector", r.detector.empty() ? Json(nullptr) : Json(r.detector)},
                {"code", r.code.empty() ? Json(nullptr) : Json(r.code)},
                {"dirt_percent", or_null(r.dirt_percent)},
                {"T1", or_null(r.T1)},
                {"T2", or_null(r.T2)},
                {"ok", r.ok},
                {"result", r.result},
                {"dirt_change", or_null(r.dirt_change)}};
}

// Column widths 7, 16, 10, 7, 7, 7 and 8 match the heading that command_report prints; result goes
// last and unpadded.
std::string row_line(const Report_row& r)
{
    const auto number = [](const std::optional<int>& v) { return v ? std::to_string(*v) : std::string("-"); };
    return pad_right(std::to_string(r.address), 7) + pad_right(r.detector.empty() ? "-" : r.detector, 16) +
           pad_right(r.code.empty() ? "-" : r.code, 10) + pad_right(number(r.dirt_percent), 7) +
           pad_right(r.T1 ? celsius_text(r.T1) : "-", 7) + pad_right(r.T2 ? celsius_text(r.T2) : "-", 7) +
           pad_right(number(r.dirt_change), 8) + r.result;
}

// Without KW_REPORTS it always fails with a fixed message, and the caller turns that into "nothing
// was written".
bool write_pdf(const Survey_report& report, const Invocation& inv, std::string& error)
{
#if KW_REPORTS
    // The object stays alive for the whole write_survey_pdf call and is destroyed on return.
    const Gui_for_reports gui;
    return write_survey_pdf(report, inv.site, inv.pdf, error);
#else
    (void)report;
    (void)inv;
    error = "this kestrel was built without PDF reports";
    return false;
#endif
}

} // namespace

int command_report(const Invocation& inv, Device_context& devices, Output& out)
{
    std::string failure;
    const auto database = open_report_history(devices, "survey", failure);
    // The message from open_report_history is passed on unchanged, while survey_report errors
    // below get the "kestrel: report: " prefix.
    if (!database)
        return out.failure(failure);
    std::string error;
    Survey_report report;
    if (!survey_report(*database, inv.report_id, report, error))
        return out.failure("kestrel: report: " + error);

    Json rows = Json::array();
    for (const Report_row& r : report.rows)
        rows.push_back(row_json(r));
    Json body{{"survey", Json{{"id", report.survey.id}, {"started", report.survey.started},
                              {"finished", report.survey.finished}, {"station", report.survey.station},
                              {"full", report.survey.full}, {"stopped", report.survey.stopped},
                              {"detectors", report.survey.detectors}}},
              {"rows", rows}};
    // On success the body also records the PDF path under "pdf".
    if (!inv.pdf.empty()) {
        if (!write_pdf(report, inv, error))
            return out.failure("kestrel: report: " + inv.pdf + ": " + error + "; nothing was written");
        body["pdf"] = inv.pdf;
    }
    // This returns before out.success, so the JSON body is not part of the answer in CSV mode.
    if (inv.csv) {
        out.text(survey_report_csv(report));
        return exit_ok;
    }
    // With a PDF the table is not printed; only the saved path is shown.
    if (inv.pdf.empty()) {
        out.line("Przegląd " + std::to_string(report.survey.id) + ", " + report.survey.started + ", " +
                 report.survey.station);
        out.line(pad_right("Adres", 7) + pad_right("Czujka", 16) + pad_right("Kod", 10) + pad_right("Zabr.", 7) +
                 pad_right("T1", 7) + pad_right("T2", 7) + pad_right("Zmiana", 8) + "Wynik");
        for (const Report_row& r : report.rows)
            out.line(row_line(r));
    } else {
        out.line("Zapisano: " + inv.pdf);
    }
    return out.success(body);
}

} // namespace kw::cli
