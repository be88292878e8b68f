/*
 * Lays out widgets and nested layouts from left to right in lines that wrap at the available
 * width; each line is as tall as its tallest item, and every item is centred on it. next_line
 * picks the items of one line and their widths and shares what is left over by stretch. arrange
 * walks the lines, either only measuring the height or also setting geometries. heightForWidth
 * caches the last measured width, and invalidate clears that cache whenever items are added or
 * taken. The layout owns its items and deletes them when it is destroyed.
 */
#include "app/Flow_layout.hpp"

#include <QWidget>
#include <algorithm>

namespace kw {

namespace {

int height_at(const QLayoutItem& item, int width)
{
    // Items with height-for-width, such as wrapping text, are measured at their given width;
    // others use their preferred height.
    return item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height();
}

} // namespace

Flow_layout::Flow_layout(QWidget* parent, int horizontal_spacing, int vertical_spacing)
    : QLayout(parent), horizontal_spacing_(horizontal_spacing), vertical_spacing_(vertical_spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

Flow_layout::~Flow_layout()
{
    // Takes items from the front until none are left, deleting each one.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void Flow_layout::add_widget(QWidget* widget, int stretch, bool own_line)
{
    // The widget goes to the layout's parent widget, while the layout owns the QWidgetItem that
    // wraps it.
    addChildWidget(widget);
    entries_.append({new QWidgetItem(widget), stretch, own_line});
    invalidate();
}

void Flow_layout::add_layout(QLayout* layout, int stretch, bool own_line)
{
    addChildLayout(layout);
    entries_.append({layout, stretch, own_line});
    invalidate();
}

void Flow_layout::addItem(QLayoutItem* item)
{
    // Items added through the plain QLayout interface get no stretch and share lines.
    entries_.append({item, 0, false});
    invalidate();
}

QLayoutItem* Flow_layout::itemAt(int index) const
{
    return index >= 0 && index < entries_.size() ? entries_[index].item : nullptr;
}

QLayoutItem* Flow_layout::takeAt(int index)
{
    if (index < 0 || index >= entries_.size())
        return nullptr;
    QLayoutItem* item = entries_.takeAt(index).item;
    invalidate();
    return item;
}

int Flow_layout::heightForWidth(int width) const
{
    // The cache is keyed on the width alone; invalidate sets cached_width_ to -1 so that the next
    // query measures again.
    if (width != cached_width_) {
        cached_height_ = arrange(QRect(0, 0, width, 0), false);
        cached_width_ = width;
    }
    return cached_height_;
}

void Flow_layout::invalidate()
{
    cached_width_ = -1;
    QLayout::invalidate();
}

QSize Flow_layout::minimumSize() const
{
    // As narrow as the widest item allows; the height comes from heightForWidth.
    int width = 0;
    for (const Entry& e : entries_) {
        // Hidden (empty) items take no room.
        if (!e.item->isEmpty())
            width = std::max(width, e.item->minimumSize().width());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), heightForWidth(width + m.left() + m.right())};
}

QSize Flow_layout::sizeHint() const
{
    int width = 0;
    for (const Entry& e : entries_) {
        if (!e.item->isEmpty())
            width += (width > 0 ? horizontal_spacing_ : 0) + e.item->sizeHint().width();
    }
    const QMargins m = contentsMargins();
    width += m.left() + m.right();
    return {width, heightForWidth(width)};
}

void Flow_layout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// The items of one line from index on, with their widths before the leftover is shared.
QList<Flow_layout::Placed> Flow_layout::next_line(int& index, int room) const
{
    QList<Placed> line;
    int used = 0;
    for (; index < entries_.size(); ++index) {
        const Entry& e = entries_[index];
        if (e.item->isEmpty())
            continue;
        // An own_line item starts a new line unless it comes first, and it ends its line below, so
        // it stands alone.
        if (e.own_line && !line.isEmpty())
            break;
        const int gap = line.isEmpty() ? 0 : horizontal_spacing_;
        const int left = room - used - gap;
        const int preferred = std::min(e.item->sizeHint().width(), e.item->maximumSize().width());
        const int minimum = e.item->minimumSize().width();
        int width = 0;
        // With room 300, used 200 and gap 6, left is 94: an item preferring 80 gets 80, one
        // preferring 150 but needing 60 gets 94, and one needing 120 moves to the next line unless
        // this line is empty.
        if (preferred <= left)
            width = preferred;
        else if (minimum <= left)
            width = left; // a text that wraps takes the rest of the line
        else if (line.isEmpty())
            width = std::max(left, minimum); // too narrow for it anywhere
        else
            break;
        line.append({&e, width});
        used += gap + width;
        // An item that filled the line to its end also ends it.
        if (e.own_line || width == left) {
            ++index;
            break;
        }
    }
    // What the line leaves over goes to its stretching items.
    int stretch = 0;
    for (const Placed& p : line)
        stretch += p.entry->stretch;
    const int leftover = room - used;
    if (stretch > 0 && leftover > 0) {
        for (Placed& p : line) {
            const int share = leftover * p.entry->stretch / stretch;
            // A share never takes an item past its maximum width and never below the width it had;
            // a leftover of 90 with stretches 1 and 2 gives 30 and 60, and any rounding remainder
            // stays unused.
            p.width = std::min(p.width + share, std::max(p.width, p.entry->item->maximumSize().width()));
        }
    }
    return line;
}

int Flow_layout::arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // At least 1, so a rectangle of zero width still places one item per line instead of none.
    const int room = std::max(1, area.width());
    int y = area.top();
    int index = 0;
    bool first = true;
    while (index < entries_.size()) {
        const QList<Placed> line = next_line(index, room);
        // A line comes back empty only when every remaining item was empty; next_line has then
        // moved index to the end, so the loop stops.
        if (line.isEmpty())
            continue;
        if (!first)
            y += vertical_spacing_;
        first = false;
        int line_height = 0;
        for (const Placed& p : line)
            line_height = std::max(line_height, height_at(*p.entry->item, p.width));
        int x = area.left();
        for (const Placed& p : line) {
            if (apply) {
                // Each item at its own height, centred on the line.
                const int h = std::min(line_height, std::max(height_at(*p.entry->item, p.width),
                                                             p.entry->item->minimumSize().height()));
                p.entry->item->setGeometry(QRect(x, y + (line_height - h) / 2, p.width, h));
            }
            x += p.width + horizontal_spacing_;
        }
        y += line_height;
    }
    const QMargins m = contentsMargins();
    // The height includes the top and bottom margins; with no visible items it is just the
    // margins.
    return y - area.top() + m.top() + m.bottom();
}

} // namespace kw
