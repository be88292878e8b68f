/*
 * Turns a production report into a PDF: the header lines and then the detectors' table are drawn
 * from the top of the first page through the shared page primitives, the table continuing on
 * further pages as needed, and the result is saved through write_pdf.
 */
#include "report/Production_pdf.hpp"

#include "report/Pdf_page.hpp"

#include <QPainter>
#include <QPdfWriter>

namespace kw {

namespace {

using pdf::Column;

// Empty strings are shown as a dash.
QString text(const std::string& s)
{
    return s.empty() ? QStringLiteral("-") : QString::fromStdString(s);
}

// Widths are in device units; the last column's 0 is never read, as it takes what remains of the
// line after the first 1230 units.
constexpr Column columns[] = {{"Nr", 130},    {"Lp.", 110},   {"Adres", 150},  {"Identyfikator", 360},
                              {"Kod", 230},   {"Wynik", 250}, {"Komunikat", 0}};

// An absent sequence or address shows a dash and an empty message leaves the cell blank, while the
// result text is shown as it is.
QStringList cells(const Production_row& r)
{
    return {r.sequence ? QString::number(*r.sequence) : QStringLiteral("-"),
            QString::number(r.number),
            r.address ? QString::number(*r.address) : QStringLiteral("-"),
            text(r.detector),
            text(r.code),
            QString::fromStdString(r.result),
            r.message.empty() ? QString() : QString::fromStdString(r.message)};
}

int draw_header(QPainter& p, const Production_report& report)
{
    namespace t = production_report_text;
    const int y = pdf::draw_title(p, QString::fromUtf8(t::title));
    // The summary's placeholders take, in order, the passed, failed, incomplete and stopped counts
    // and the total.
    return pdf::draw_lines(p, y,
                           {
                               QString::fromUtf8(t::run) + text(report.run),
                               QString::fromUtf8(t::station) + text(report.station),
                               QString::fromUtf8(t::operator_name) + text(report.operator_name),
                               QString::fromUtf8(t::version) + text(report.version),
                               QString::fromUtf8(t::date) + text(report.started) + QStringLiteral(" – ") +
                                   text(report.finished),
                               QString::fromUtf8(t::summary)
                                   .arg(report.passed)
                                   .arg(report.failed)
                                   .arg(report.incomplete)
                                   .arg(report.stopped)
                                   .arg(report.total()),
                           });
}

} // namespace

bool write_production_pdf(const Production_report& report, const std::filesystem::path& path, std::string& error)
{
    std::vector<pdf::Table_row> rows;
    for (const Production_row& r : report.rows)
        rows.push_back({cells(r), r.ok});
    return pdf::write_pdf(path, QString::fromUtf8(production_report_text::title),
                          [&](QPdfWriter& writer, QPainter& painter) {
                              // The table starts at the y the header returns.
                              pdf::draw_table(writer, painter, columns, rows, draw_header(painter, report));
                          },
                          error);
}

} // namespace kw
