/*
 * Checks that no text of a window is cut, printing a CUT line for each text that cut_texts
 * reports. The main window is checked at each size of a fixed list and, at each size, on all three
 * pages, and afterwards it gets back the size and page it had. Any other window is checked only as
 * it is shown now.
 */
#include "app/Automation_layout.hpp"

#include "app/Automation_pictures.hpp"
#include "app/TForm_main.hpp"
#include "app/Text_fit.hpp"

#include <QSize>
#include <cstdio>
#include <utility>

namespace kw::automation {

namespace {

// Prints every cut text under the label where and answers true only when there were none.
bool report_cut(const QWidget& window, const QString& where)
{
    const QStringList cut = cut_texts(window);
    for (const QString& line : cut)
        std::printf("CUT %s: %s\n", qPrintable(where), qPrintable(line));
    return cut.isEmpty();
}

} // namespace

bool check_main_window_texts(TForm_main& window)
{
    const QSize kept = window.size();
    const Editor_page kept_page = window.current_page();
    const QSize minimum(TForm_main::min_width, TForm_main::min_height);
    // The minimum, a step just above it, the start size, and larger.
    const QSize sizes[] = {minimum, {560, 520}, {640, 560}, {720, 600}, {800, 640},
                           {TForm_main::start_width, TForm_main::start_height}, {1024, 768}, {1280, 1000}};
    bool whole = true;
    for (const QSize& size : sizes) {
        // resize keeps to the window's minimum, so the label is built from width() and height()
        // and not from the requested size.
        window.resize(size);
        const std::pair<Editor_page, int> pages[] = {
            {Editor_page::address, 1}, {Editor_page::configuration, 2}, {Editor_page::advanced, 3}};
        for (const auto& [page, number] : pages) {
            window.show_page(page);
            // Lets the layout run for the new page and size before the texts are measured.
            settle();
            const QString where = QStringLiteral("page %1 at %2x%3")
                                      .arg(number)
                                      .arg(window.width())
                                      .arg(window.height());
            // The report comes before && whole, so every page and size prints its lines even after
            // an earlier one failed.
            whole = report_cut(window, where) && whole;
        }
    }
    window.resize(kept);
    window.show_page(kept_page);
    settle();
    return whole;
}

bool check_window_texts(QWidget& window, const QString& name)
{
    return report_cut(window, QStringLiteral("%1 at %2x%3").arg(name).arg(window.width()).arg(window.height()));
}

} // namespace kw::automation
