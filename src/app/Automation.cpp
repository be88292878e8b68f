/*
 * Drives the real main window through unattended runs. The screenshot run reads the detector,
 * saves each editor page and the other windows as PNG files, checks that their texts fit, and
 * exits with 0 only when every step succeeded. The bench run prints a timestamp, reads the
 * detector and then prints the resident memory. Both queue their work on a zero-delay timer so
 * that it starts once the event loop runs, and both close the window and end the event loop
 * themselves.
 */
#include "app/Automation.hpp"

#include "app/Automation_layout.hpp"
#include "app/Automation_more_pictures.hpp"
#include "app/Automation_pictures.hpp"
#include "app/TForm_main.hpp"
#include "app/Loop_module_screenshot.hpp"
#include "app/Panel_screenshot.hpp"
#include "app/Production_screenshot.hpp"
#include "loopmodule/TForm_tov.hpp"
#include "panel/TForm_wel.hpp"
#include "production_ui/TForm_u0.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdio>

namespace kw::automation {

namespace {

// Shows the page and lets pending events run before grabbing, so the picture holds that page's
// finished layout and not the previous page.
bool save_page(TForm_main& window, Editor_page page, const QString& path)
{
    window.show_page(page);
    settle();
    return save_picture(window, path);
}

// The other windows as they were pictured (hidden again since, their layout kept).
bool check_other_windows()
{
    const QWidgetList widgets = QApplication::allWidgets();
    bool whole = true;
    // A window that was never made is skipped and counts as whole; each check comes before && so
    // it runs even after an earlier check failed.
    if (auto* panel = find_window<TForm_wel>(widgets))
        whole = check_window_texts(*panel, QStringLiteral("panel window")) && whole;
    if (auto* loop = find_window<TForm_tov>(widgets))
        whole = check_window_texts(*loop, QStringLiteral("loop-module window")) && whole;
    if (auto* production = find_window<TForm_u0>(widgets))
        whole = check_window_texts(*production, QStringLiteral("production window")) && whole;
    return whole;
}

} // namespace

// Reads VmRSS from the Linux status file; without that file or that line the answer is 0.
long resident_kb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // A /proc file tells no size: read it whole rather than testing for its end.
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line "VmRSS:   12345 kB" leaves "12345 kB" after the label and trimming, and its first
        // word gives 12345.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

namespace {
// Lets the restarted connection monitor paint its lamps once.
void wait_for_monitor()
{
    // A local loop keeps handling events for 1.2 s and then quits, so the window can repaint while
    // it waits.
    QEventLoop loop;
    QTimer::singleShot(1200, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

void take_screenshots(TForm_main& window, const QString& folder)
{
    // The folder is captured by value because the lambda runs after this function has returned.
    QTimer::singleShot(0, &window, [&window, folder] {
        QDir().mkpath(folder);
        window.Button_read_krv58Click();
        wait_for_monitor();
        const QDir dir(folder);
        // Each step comes before && ok, so every picture and check runs even after one has failed,
        // and ok gathers them all into the exit code.
        bool ok = save_page(window, Editor_page::address, dir.filePath(QStringLiteral("page-1-address.png")));
        ok = save_page(window, Editor_page::configuration, dir.filePath(QStringLiteral("page-2-configuration.png"))) && ok;
        ok = save_page(window, Editor_page::advanced, dir.filePath(QStringLiteral("page-3-advanced.png"))) && ok;
        ok = save_production_window(window, dir.filePath(QStringLiteral("production.png"))) && ok;
        ok = save_panel_window(window, dir.filePath(QStringLiteral("panel.png"))) && ok;
        ok = save_loop_module_window(window, dir.filePath(QStringLiteral("loop-module.png"))) && ok;
        ok = check_main_window_texts(window) && ok;
        ok = check_other_windows() && ok;
        ok = save_at_minimum_size(window, dir.filePath(QStringLiteral("minimum-size.png"))) && ok;
        ok = save_advanced_page_end(window, dir.filePath(QStringLiteral("page-3-advanced-end.png"))) && ok;
        ok = save_file_dialog(window, dir.filePath(QStringLiteral("file-dialog.png"))) && ok;
        // Last: it leaves the main window on the panel road.
        ok = save_panel_read(window, dir.filePath(QStringLiteral("panel-read.png"))) && ok;
        // Flushes so that all saved, FAILED and CUT lines are written out before the event loop is
        // told to end.
        std::fflush(stdout);
        window.close();
        QCoreApplication::exit(ok ? 0 : 1);
    });
}

void run_bench(TForm_main& window)
{
    QTimer::singleShot(0, &window, [&window] {
        std::printf("\nshown_epoch_ms=%lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stdout);
        // The read runs to its end inside this call, and settle then lets the window paint before
        // the memory is measured.
        window.Button_read_krv58Click();
        settle();
        // On a line of its own: the dongle connection's console lines end without one.
        std::printf("\nrss_kb=%ld\n", resident_kb());
        std::fflush(stdout);
        window.close();
        QCoreApplication::exit(0);
    });
}

} // namespace kw::automation
