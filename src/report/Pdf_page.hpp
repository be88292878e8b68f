#pragma once
#include <QStringList>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

class QPainter;
class QPdfWriter;

namespace kw::pdf {

// A4 at 300 dpi; every length below is in those device units.
inline constexpr int dpi = 300;
inline constexpr int margin = 150; // half an inch
inline constexpr int row_height = 70;
inline constexpr int text_width = 2200;

struct Column {
    const char* heading;
    int width; // the last column takes the rest of the line and wraps
};

struct Table_row {
    QStringList cells;
    bool ok = true; // a failed row is drawn red
};

// The report's title at the top of the page; the y below it.
int draw_title(QPainter& p, const QString& title);
// Lines of text from y, one under another; the y below them with a gap.
int draw_lines(QPainter& p, int y, const QStringList& lines);
// A table from y with its headings, continued on new pages with the headings again.
void draw_table(QPdfWriter& writer, QPainter& p, std::span<const Column> columns, const std::vector<Table_row>& rows,
                int y);

// Draws the pages into memory and saves them whole or not at all; false with the reason.
bool write_pdf(const std::filesystem::path& path, const QString& title,
               const std::function<void(QPdfWriter&, QPainter&)>& draw, std::string& error);

} // namespace kw::pdf
