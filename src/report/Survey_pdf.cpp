/*
 * Draws the survey report as a PDF: header lines and the detectors' table from the top of the
 * first page, continuing on further pages as needed, then a page of its own with a bar chart of
 * each detector's dirt percentage by address over faint warning bands. Rows are formatted once
 * before drawing, and the whole document is saved through write_pdf.
 */
#include "report/Survey_pdf.hpp"

#include "history/Visit_table.hpp"
#include "report/Pdf_page.hpp"

#include <QPainter>
#include <QPdfWriter>

namespace kw {

namespace {

using pdf::Column;
using pdf::margin;
using pdf::row_height;

// An empty string stays empty here; the callers put in the dash themselves.
QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

QString optional_text(const std::optional<int>& value, const char* unit = "")
{
    return value ? QString::number(*value) + QString::fromUtf8(unit) : QStringLiteral("-");
}

// Only a positive change gets a plus sign: 5 gives "+5", -3 gives "-3", 0 gives "0".
QString change_text(const std::optional<int>& change)
{
    if (!change)
        return QStringLiteral("-");
    return (*change > 0 ? QStringLiteral("+") : QString()) + QString::number(*change);
}

// Red at or above red_from, yellow at or above yellow_from, green below; alpha lets the chart's
// background bands reuse these colours faintly.
QColor band_colour(int percent, int alpha = 255)
{
    QColor c = percent >= dirt_band::red_from      ? QColor(220, 0, 0)
               : percent >= dirt_band::yellow_from ? QColor(240, 200, 0)
                                                   : QColor(0, 170, 0);
    c.setAlpha(alpha);
    return c;
}

// The last column, width 0, takes the rest of the line after the first 1470 units.
constexpr Column columns[] = {{"Adres", 150},   {"Identyfikator", 360}, {"Kod", 230},    {"Zabr. [%]", 240},
                              {"T1 [°C]", 160}, {"T2 [°C]", 160},       {"Zmiana", 170}, {"Wynik", 0}};

QStringList cells(const Report_row& r)
{
    return {QString::number(r.address),
            r.detector.empty() ? QStringLiteral("-") : text(r.detector),
            r.code.empty() ? QStringLiteral("-") : text(r.code),
            optional_text(r.dirt_percent),
            r.T1 ? text(celsius_text(r.T1)) : QStringLiteral("-"),
            r.T2 ? text(celsius_text(r.T2)) : QStringLiteral("-"),
            change_text(r.dirt_change),
            text(r.result)};
}

int draw_header(QPainter& p, const Survey_report& report, const std::string& site)
{
    const Survey& s = report.survey;
    // Failed rows are those not marked ok; the summary shows the survey's detector count, the rows
    // read without error and the failures.
    int failed = 0;
    for (const Report_row& r : report.rows)
        failed += r.ok ? 0 : 1;
    QStringList lines{
        QString::fromUtf8(report_text::site) + (site.empty() ? QStringLiteral("-") : text(site)),
        QString::fromUtf8(report_text::station) + text(s.station),
        QString::fromUtf8(report_text::date) + text(s.started) +
            (s.finished.empty() ? QString() : QStringLiteral(" – ") + text(s.finished)),
        QString::fromUtf8(s.full ? report_text::full : report_text::brief),
        QString::fromUtf8(report_text::summary).arg(s.detectors).arg(int(report.rows.size()) - failed).arg(failed),
    };
    if (s.stopped)
        lines << QString::fromUtf8(report_text::stopped);
    return pdf::draw_lines(p, pdf::draw_title(p, QString::fromUtf8(report_text::title)), lines);
}

void draw_chart(QPdfWriter& writer, QPainter& p, const Survey_report& report)
{
    writer.newPage();
    QFont f = p.font();
    f.setPointSize(14);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(margin, margin, pdf::text_width, 120), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(report_text::chart_title));
    f.setPointSize(8);
    f.setBold(false);
    p.setFont(f);
    // The plot area lies 150 units right of and 250 below the margins and is 1600 units tall; a
    // percentage p sits at y = bottom - height * p / 100.
    const QRect area(margin + 150, margin + 250, writer.width() - 2 * margin - 200, 1600);
    // The warning bands behind the bars, as on the dirt bar.
    for (const auto& [from, to] : {std::pair{0, dirt_band::yellow_from}, std::pair{dirt_band::yellow_from, dirt_band::red_from},
                                   std::pair{dirt_band::red_from, 100}}) {
        const int top = area.bottom() - area.height() * to / 100;
        const int bottom = area.bottom() - area.height() * from / 100;
        p.fillRect(QRect(area.left(), top, area.width(), bottom - top), band_colour(from, 60));
    }
    p.setPen(Qt::black);
    p.drawRect(area);
    for (int v = 0; v <= 100; v += 20) {
        const int y = area.bottom() - area.height() * v / 100;
        p.drawLine(area.left() - 20, y, area.left(), y);
        p.drawText(QRect(area.left() - 150, y - 30, 120, 60), Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
    }
    // At least one slot keeps the division defined with no rows; integer division can leave units
    // unused at the right, e.g. an area 1980 wide over 7 rows gives slots of 282.
    const int n = std::max<int>(1, int(report.rows.size()));
    const int slot = area.width() / n;
    for (int i = 0; i < int(report.rows.size()); ++i) {
        const Report_row& r = report.rows[std::size_t(i)];
        const int x = area.left() + i * slot;
        if (r.dirt_percent) {
            // The bar is clamped to 0-100 to stay inside the area, but its colour and label use
            // the unclamped value; rows without a dirt reading get no bar, only their address.
            const int h = area.height() * std::clamp(*r.dirt_percent, 0, 100) / 100;
            p.fillRect(QRect(x + slot / 5, area.bottom() - h, slot * 3 / 5, h), band_colour(*r.dirt_percent));
            p.drawText(QRect(x, area.bottom() - h - 60, slot, 60), Qt::AlignHCenter | Qt::AlignBottom,
                       QString::number(*r.dirt_percent));
        }
        p.drawText(QRect(x, area.bottom() + 10, slot, 60), Qt::AlignHCenter | Qt::AlignTop,
                   QString::number(r.address));
    }
    p.drawText(QRect(area.left(), area.bottom() + 80, area.width(), 60), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Adres"));
}

} // namespace

bool write_survey_pdf(const Survey_report& report, const std::string& site, const std::filesystem::path& path,
                      std::string& error)
{
    std::vector<pdf::Table_row> rows;
    for (const Report_row& r : report.rows)
        rows.push_back({cells(r), r.ok});
    return pdf::write_pdf(path, QString::fromUtf8(report_text::title),
                          [&](QPdfWriter& writer, QPainter& painter) {
                              pdf::draw_table(writer, painter, columns, rows, draw_header(painter, report, site));
                              draw_chart(writer, painter, report);
                          },
                          error);
}

} // namespace kw
