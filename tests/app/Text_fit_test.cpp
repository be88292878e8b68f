// The check behind the pictures: a text that does not fit where it is shown is named.
#include "app/Text_fit.hpp"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace kw {
namespace {

// A caption long enough that shrinking the probe by 20 px, or wrapping it at 120 px, can cut it.
const QString long_text = QStringLiteral("Odczytuj zabrudzenie (tylko dongle 12V/24V)");

// One case: build puts a single widget named probe into the window, and cut says whether cut_texts
// must report anything.
struct Fit_case {
    const char* title;
    std::function<void(QWidget& window)> build; // one widget named "probe"
    bool cut;
};

// The label is created with a parent, so the window owns it and deletes it.
QLabel* probe_label(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("probe"));
    return label;
}

TEST(Text_fit, names_every_text_cut_by_its_size_or_by_an_edge)
{
    const Fit_case cases[] = {
        {"label with room", [](QWidget& w) { probe_label(&w, long_text)->adjustSize(); }, false},
        {"label too narrow",
         [](QWidget& w) {
             QLabel* l = probe_label(&w, long_text);
             l->adjustSize();
             // The label is made 20 px narrower than the size adjustSize gave it, so its text no
             // longer fits.
             l->resize(l->width() - 20, l->height());
         },
         true},
        {"wrapped label high enough",
         [](QWidget& w) {
             QLabel* l = probe_label(&w, long_text);
             l->setWordWrap(true);
             // heightForWidth(120) is the height the wrapped text needs at that width, so this
             // label just fits.
             l->resize(120, l->heightForWidth(120));
         },
         false},
        {"wrapped label one line short",
         [](QWidget& w) {
             QLabel* l = probe_label(&w, long_text);
             l->setWordWrap(true);
             // The label is one font line shorter than the wrapped text needs.
             l->resize(120, l->heightForWidth(120) - l->fontMetrics().height());
         },
         true},
        {"button narrower than its caption",
         [](QWidget& w) {
             auto* b = new QPushButton(QStringLiteral("Zapisz do pliku..."), &w);
             b->setObjectName(QStringLiteral("probe"));
             b->resize(40, b->sizeHint().height());
         },
         true},
        {"label past the window's edge",
         [](QWidget& w) {
             QLabel* l = probe_label(&w, long_text);
             l->adjustSize();
             // The window is already 400 px wide here, so half of the label runs past its right
             // edge.
             l->move(w.width() - l->width() / 2, 0);
         },
         true},
        {"label below a scrolled page's view (it scrolls)",
         [](QWidget& w) {
             auto* area = new QScrollArea(&w);
             area->resize(w.size());
             auto* content = new QWidget;
             content->resize(w.width() - 30, 2000);
             // The label sits at y 1900 inside 2000 px of content, far below the 300 px view. It
             // must not count as cut, because the page scrolls to it.
             probe_label(content, long_text)->setGeometry(0, 1900, w.width() - 40, 20);
             area->setWidget(content);
         },
         false},
    };
    for (const Fit_case& c : cases) {
        QWidget window;
        // The window is sized before build runs, so cases can place widgets against 400×300.
        window.resize(400, 300);
        c.build(window);
        window.show();
        const QStringList cut = cut_texts(window);
        EXPECT_EQ(!cut.isEmpty(), c.cut) << c.title << ": " << cut.join(QLatin1Char('\n')).toStdString();
        // A reported entry starts with the widget's object name and a space; only the probe may be
        // named.
        if (c.cut && !cut.isEmpty()) {
            EXPECT_TRUE(cut.front().startsWith(QStringLiteral("probe "))) << cut.front().toStdString();
        }
    }
}

} // namespace
} // namespace kw
