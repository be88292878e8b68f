/*
 * Photographs the production window. A zero-delay timer queued on the form runs a nested event
 * loop for production_settle_ms so the runner can work, then grabs the picture and closes the
 * window. Button_productionClick opens the window, and the result is read once that call returns.
 */
#include "app/Production_screenshot.hpp"

#include "app/Automation_pictures.hpp"
#include "app/TForm_main.hpp"
#include "production_ui/TForm_u0.hpp"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace kw::automation {

namespace {

// Long enough for a few passes of the runner on the real clock.
constexpr int production_settle_ms = 2500;

} // namespace

bool save_production_window(TForm_main& main, const QString& path)
{
    // Searched among top-level widgets only.
    QPointer<TForm_u0> form = find_window<TForm_u0>(QApplication::topLevelWidgets());
    auto saved = std::make_shared<bool>(false);
    if (form) {
        QTimer::singleShot(0, form, [form, path, saved] {
            QEventLoop loop;
            QTimer::singleShot(production_settle_ms, &loop, &QEventLoop::quit);
            loop.exec();
            // The QPointer becomes null if the form was destroyed during the wait; no picture is
            // taken then.
            if (!form)
                return;
            *saved = grab_picture(*form, path);
            form->close();
        });
        main.Button_productionClick();
    }
    // With no window found, saved stays false and a failure is reported.
    return report_picture(*saved, path);
}

} // namespace kw::automation
