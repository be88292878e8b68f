// The flow layout keeps a row of controls whole at any width: side by side while
// they fit, on further lines when they do not, wrapping texts taking the rest of a line.
#include "app/Flow_layout.hpp"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace kw {
namespace {

QWidget* fixed(QWidget* parent, int width, int height = 20)
{
    auto* w = new QWidget(parent);
    w->setFixedSize(width, height);
    return w;
}

struct Flow_case {
    int width;
    std::vector<QPoint> positions; // of the three 100 x 20 items
    int height;
};

TEST(Flow_layout, items_go_onto_further_lines_only_when_the_line_is_full)
{
    // spacing 8 across, 4 down
    const Flow_case cases[] = {
        {400, {{0, 0}, {108, 0}, {216, 0}}, 20},
        {316, {{0, 0}, {108, 0}, {216, 0}}, 20}, // exactly full
        {315, {{0, 0}, {108, 0}, {0, 24}}, 44},
        {208, {{0, 0}, {108, 0}, {0, 24}}, 44},
        {207, {{0, 0}, {0, 24}, {0, 48}}, 68},
        {50, {{0, 0}, {0, 24}, {0, 48}}, 68},    // narrower than an item: one a line
    };
    for (const Flow_case& c : cases) {
        QWidget host;
        auto* flow = new Flow_layout(&host, 8, 4);
        std::vector<QWidget*> items;
        for (int i = 0; i < 3; ++i) {
            items.push_back(fixed(&host, 100));
            flow->add_widget(items.back());
        }
        flow->setGeometry(QRect(0, 0, c.width, 200));
        for (std::size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i]->pos(), c.positions[i]) << "width " << c.width << ", item " << i;
        EXPECT_EQ(flow->heightForWidth(c.width), c.height) << "width " << c.width;
    }
}

TEST(Flow_layout, what_a_line_leaves_goes_to_its_stretching_items_and_own_line_stands_alone)
{
    QWidget host;
    auto* flow = new Flow_layout(&host, 8, 4);
    QWidget* a = fixed(&host, 100);
    auto* grows = new QWidget(&host);
    grows->setMinimumSize(50, 20);
    QWidget* alone = fixed(&host, 60);
    alone->setMaximumWidth(QWIDGETSIZE_MAX);
    alone->setMinimumWidth(60);
    flow->add_widget(a);
    flow->add_widget(grows, 1);
    flow->add_widget(alone, 1, true);
    flow->setGeometry(QRect(0, 0, 400, 200));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 100, 20));
    EXPECT_EQ(grows->geometry().left(), 108);
    EXPECT_EQ(grows->geometry().right(), 399); // up to the edge
    EXPECT_EQ(alone->geometry(), QRect(0, 24, 400, 20)); // its own line, all of it
}

TEST(Flow_layout, a_wrapping_text_takes_the_rest_of_the_line_and_grows_down)
{
    QWidget host;
    auto* flow = new Flow_layout(&host, 8, 4);
    QWidget* head = fixed(&host, 100);
    auto* note = new QLabel(QStringLiteral("a note long enough to need more than one line at this width, surely"), &host);
    note->setWordWrap(true);
    flow->add_widget(head);
    flow->add_widget(note, 1);
    const int width = 100 + 8 + 150;
    flow->setGeometry(QRect(0, 0, width, 300));
    EXPECT_EQ(note->geometry().left(), 108);
    EXPECT_EQ(note->width(), 150);
    EXPECT_GE(note->height(), note->heightForWidth(150));
    EXPECT_GT(note->heightForWidth(150), note->fontMetrics().height()); // it did wrap
    EXPECT_EQ(flow->heightForWidth(width), std::max(20, note->heightForWidth(150)));
}

} // namespace
} // namespace kw
