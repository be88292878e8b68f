#pragma once
#include <QLayout>
#include <QList>

namespace kw {

// Places its items side by side while they fit, and on further lines when they do not,
// so a row of controls stays whole at any width instead of running past the edge. An
// item takes its preferred width where that fits; an item that can wrap its text
// takes the rest of the line down to its minimum; what a line leaves over goes to its
// stretching items. The height follows the width (height for width).
class Flow_layout final : public QLayout {
public:
    explicit Flow_layout(QWidget* parent = nullptr, int horizontal_spacing = 8, int vertical_spacing = 4);
    ~Flow_layout() override;

    // stretch: share of the room a line leaves over; own_line: alone on its line.
    void add_widget(QWidget* widget, int stretch = 0, bool own_line = false);
    void add_layout(QLayout* layout, int stretch = 0, bool own_line = false);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(entries_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

private:
    struct Entry {
        QLayoutItem* item;
        int stretch;
        bool own_line;
    };
    struct Placed {
        const Entry* entry;
        int width;
    };
    // Lays the items out in rect (only measures when apply is false); the height used.
    int arrange(const QRect& rect, bool apply) const;
    QList<Placed> next_line(int& index, int room) const;

    QList<Entry> entries_;
    // Layouts ask for the height at the same width many times over.
    mutable int cached_width_ = -1;
    mutable int cached_height_ = 0;
    int horizontal_spacing_;
    int vertical_spacing_;
};

} // namespace kw
