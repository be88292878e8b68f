#include "report/Survey_pdf.hpp"

#include "history/Visit_table.hpp"
#include "platform/Atomic_file.hpp"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace kw {

namespace {

constexpr int dpi = 300;
constexpr int margin = 150; // half an inch at 300 dpi
constexpr int row_height = 70;

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

QString optional_text(const std::optional<int>& value, const char* unit = "")
{
    return value ? QString::number(*value) + QString::fromUtf8(unit) : QStringLiteral("-");
}

QString change_text(const std::optional<int>& change)
{
    if (!change)
        return QStringLiteral("-");
    return (*change > 0 ? QStringLiteral("+") : QString()) + QString::number(*change);
}

QColor band_colour(int percent, int alpha = 255)
{
    QColor c = percent >= dirt_band::red_from      ? QColor(220, 0, 0)
               : percent >= dirt_band::yellow_from ? QColor(240, 200, 0)
                                                   : QColor(0, 170, 0);
    c.setAlpha(alpha);
    return c;
}

struct Column {
    const char* heading;
    int width; // in device units
};

// The last column, the result, takes the rest of the line and wraps.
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

// Draws one row from y; its height (the result may take several lines).
int draw_row(QPainter& p, int y, const QStringList& values, bool bold, int line_width)
{
    QFont f = p.font();
    f.setBold(bold);
    p.setFont(f);
    int x = margin;
    const int last = int(values.size()) - 1;
    for (int i = 0; i < last; ++i) {
        const QRect cell(x, y, columns[i].width - 10, row_height);
        p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(values[i], Qt::ElideRight, cell.width()));
        x += columns[i].width;
    }
    const QRect room(x, y, margin + line_width - x, 10 * row_height);
    const QRect needed = p.fontMetrics().boundingRect(room, Qt::TextWordWrap, values[last]);
    const int height = std::max(row_height, needed.height() + 20);
    p.drawText(QRect(x, y, room.width(), height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, values[last]);
    return height;
}

int draw_header(QPainter& p, const Survey_report& report, const std::string& site)
{
    QFont f = p.font();
    f.setPointSize(16);
    f.setBold(true);
    p.setFont(f);
    int y = margin;
    p.drawText(QRect(margin, y, 2200, 120), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(report_text::title));
    y += 150;
    f.setPointSize(10);
    f.setBold(false);
    p.setFont(f);
    const Survey& s = report.survey;
    int failed = 0;
    for (const Report_row& r : report.rows)
        failed += r.ok ? 0 : 1;
    const QString lines[] = {
        QString::fromUtf8(report_text::site) + (site.empty() ? QStringLiteral("-") : text(site)),
        QString::fromUtf8(report_text::station) + text(s.station),
        QString::fromUtf8(report_text::date) + text(s.started) + (s.finished.empty() ? QString() : QStringLiteral(" – ") + text(s.finished)),
        QString::fromUtf8(s.full ? report_text::full : report_text::brief),
        QString::fromUtf8(report_text::summary).arg(s.detectors).arg(int(report.rows.size()) - failed).arg(failed),
    };
    for (const QString& line : lines) {
        p.drawText(QRect(margin, y, 2200, row_height), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += row_height;
    }
    if (s.stopped) {
        p.drawText(QRect(margin, y, 2200, row_height), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(report_text::stopped));
        y += row_height;
    }
    return y + row_height / 2;
}

void draw_table(QPdfWriter& writer, QPainter& p, const Survey_report& report, int y)
{
    QStringList headings;
    for (const Column& c : columns)
        headings << QString::fromUtf8(c.heading);
    QFont f = p.font();
    f.setPointSize(9);
    p.setFont(f);
    const int line_width = writer.width() - 2 * margin;
    y += draw_row(p, y, headings, true, line_width);
    const int bottom = writer.height() - margin;
    for (const Report_row& r : report.rows) {
        if (y + 3 * row_height > bottom) {
            writer.newPage();
            y = margin;
            y += draw_row(p, y, headings, true, line_width);
        }
        p.setPen(r.ok ? Qt::black : QColor(200, 0, 0));
        y += draw_row(p, y, cells(r), false, line_width);
        p.setPen(Qt::black);
    }
}

void draw_chart(QPdfWriter& writer, QPainter& p, const Survey_report& report)
{
    writer.newPage();
    QFont f = p.font();
    f.setPointSize(14);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(margin, margin, 2200, 120), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(report_text::chart_title));
    f.setPointSize(8);
    f.setBold(false);
    p.setFont(f);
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
    const int n = std::max<int>(1, int(report.rows.size()));
    const int slot = area.width() / n;
    for (int i = 0; i < int(report.rows.size()); ++i) {
        const Report_row& r = report.rows[std::size_t(i)];
        const int x = area.left() + i * slot;
        if (r.dirt_percent) {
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
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(dpi);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setTitle(QString::fromUtf8(report_text::title));
        writer.setCreator(QStringLiteral("kestrelwizard"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            error = "the PDF cannot be drawn";
            return false;
        }
        const int y = draw_header(painter, report, site);
        draw_table(writer, painter, report, y);
        draw_chart(writer, painter, report);
        painter.end();
    }
    const QByteArray& bytes = buffer.data();
    return write_file_atomically(path, std::string_view(bytes.constData(), std::size_t(bytes.size())), error);
}

} // namespace kw
