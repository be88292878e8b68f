#include "report/Production_pdf.hpp"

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
constexpr int text_width = 2200;

QString text(const std::string& s)
{
    return s.empty() ? QStringLiteral("-") : QString::fromStdString(s);
}

struct Column {
    const char* heading;
    int width; // in device units
};

// The last column, the message, takes the rest of the line and wraps.
constexpr Column columns[] = {{"Nr", 130},    {"Lp.", 110},   {"Adres", 150},  {"Identyfikator", 360},
                              {"Kod", 230},   {"Wynik", 250}, {"Komunikat", 0}};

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

// Draws one row from y; its height (the message may take several lines).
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

int draw_header(QPainter& p, const Production_report& report)
{
    namespace t = production_report_text;
    QFont f = p.font();
    f.setPointSize(16);
    f.setBold(true);
    p.setFont(f);
    int y = margin;
    p.drawText(QRect(margin, y, text_width, 120), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(t::title));
    y += 150;
    f.setPointSize(10);
    f.setBold(false);
    p.setFont(f);
    const QString lines[] = {
        QString::fromUtf8(t::run) + text(report.run),
        QString::fromUtf8(t::station) + text(report.station),
        QString::fromUtf8(t::operator_name) + text(report.operator_name),
        QString::fromUtf8(t::version) + text(report.version),
        QString::fromUtf8(t::date) + text(report.started) + QStringLiteral(" – ") + text(report.finished),
        QString::fromUtf8(t::summary)
            .arg(report.passed)
            .arg(report.failed)
            .arg(report.incomplete)
            .arg(report.stopped)
            .arg(report.total()),
    };
    for (const QString& line : lines) {
        p.drawText(QRect(margin, y, text_width, row_height), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += row_height;
    }
    return y + row_height / 2;
}

void draw_table(QPdfWriter& writer, QPainter& p, const Production_report& report, int y)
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
    for (const Production_row& r : report.rows) {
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

} // namespace

bool write_production_pdf(const Production_report& report, const std::filesystem::path& path, std::string& error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(dpi);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setTitle(QString::fromUtf8(production_report_text::title));
        writer.setCreator(QStringLiteral("kestrelwizard"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            error = "the PDF cannot be drawn";
            return false;
        }
        draw_table(writer, painter, report, draw_header(painter, report));
        painter.end();
    }
    const QByteArray& bytes = buffer.data();
    return write_file_atomically(path, std::string_view(bytes.constData(), std::size_t(bytes.size())), error);
}

} // namespace kw
