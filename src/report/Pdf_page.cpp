/*
 * Provides the page primitives both report PDFs are drawn with: a title, lines of text and a
 * paginated table, each taking the current y and returning the y below what it drew, so calls
 * chain down the page. write_pdf runs a caller's drawing function against a PDF writer held in
 * memory and saves the bytes in one atomic file write.
 */
#include "report/Pdf_page.hpp"

#include "platform/Atomic_file.hpp"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace kw::pdf {

namespace {

// Draws one row from y; its height (the last cell may take several lines).
int draw_row(QPainter& p, int y, std::span<const Column> columns, const QStringList& values, bool bold, int line_width)
{
    QFont f = p.font();
    f.setBold(bold);
    p.setFont(f);
    int x = margin;
    // values must not be empty; every cell but the last is one line, elided to its column width
    // less a 10-unit gap, and the last column's own width is never read.
    const int last = int(values.size()) - 1;
    for (int i = 0; i < last; ++i) {
        const QRect cell(x, y, columns[std::size_t(i)].width - 10, row_height);
        p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(values[i], Qt::ElideRight, cell.width()));
        x += columns[std::size_t(i)].width;
    }
    // The last cell gets the rest of the line and up to ten rows to wrap in; its row is the
    // wrapped height plus 20, never less than row_height, so text wrapping to 120 units makes a
    // 140-unit row.
    const QRect room(x, y, margin + line_width - x, 10 * row_height);
    const QRect needed = p.fontMetrics().boundingRect(room, Qt::TextWordWrap, values[last]);
    const int height = std::max(row_height, needed.height() + 20);
    p.drawText(QRect(x, y, room.width(), height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, values[last]);
    return height;
}

} // namespace

int draw_title(QPainter& p, const QString& title)
{
    QFont f = p.font();
    f.setPointSize(16);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(margin, margin, text_width, 120), Qt::AlignLeft | Qt::AlignVCenter, title);
    f.setPointSize(10);
    f.setBold(false);
    p.setFont(f);
    // Leaves the painter at 10 points, not bold, for what follows; the next y is 300, below the
    // 120-unit title box.
    return margin + 150;
}

int draw_lines(QPainter& p, int y, const QStringList& lines)
{
    for (const QString& line : lines) {
        p.drawText(QRect(margin, y, text_width, row_height), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += row_height;
    }
    // Half a row of gap follows the lines: six lines from 300 end at 300 + 420 + 35 = 755.
    return y + row_height / 2;
}

void draw_table(QPdfWriter& writer, QPainter& p, std::span<const Column> columns, const std::vector<Table_row>& rows,
                int y)
{
    QStringList headings;
    for (const Column& c : columns)
        headings << QString::fromUtf8(c.heading);
    QFont f = p.font();
    f.setPointSize(9);
    p.setFont(f);
    const int line_width = writer.width() - 2 * margin;
    y += draw_row(p, y, columns, headings, true, line_width);
    const int bottom = writer.height() - margin;
    for (const Table_row& r : rows) {
        // A new page starts when under three row heights (210 units) remain above the bottom
        // margin, with the headings drawn again.
        if (y + 3 * row_height > bottom) {
            writer.newPage();
            y = margin;
            y += draw_row(p, y, columns, headings, true, line_width);
        }
        p.setPen(r.ok ? Qt::black : QColor(200, 0, 0));
        y += draw_row(p, y, columns, r.cells, false, line_width);
        p.setPen(Qt::black);
    }
}

bool write_pdf(const std::filesystem::path& path, const QString& title,
               const std::function<void(QPdfWriter&, QPainter&)>& draw, std::string& error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in this block so its destruction finishes the PDF in the buffer before
        // the bytes are taken; if painting cannot begin nothing is saved.
        QPdfWriter writer(&buffer);
        writer.setResolution(dpi);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("kestrelwizard"));
        QPainter painter;
        if (!painter.begin(&writer)) {
            error = "the PDF cannot be drawn";
            return false;
        }
        draw(writer, painter);
        painter.end();
    }
    const QByteArray& bytes = buffer.data();
    return write_file_atomically(path, std::string_view(bytes.constData(), std::size_t(bytes.size())), error);
}

} // namespace kw::pdf
