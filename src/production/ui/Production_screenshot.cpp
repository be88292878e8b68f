/*
 * Saves a PNG picture of the production window for automation. A zero-delay timer is queued before
 * the main window opens the window modally, so it fires inside the dialog's event loop. It waits
 * in a nested loop while the runner makes a few passes, grabs the picture and closes the window,
 * which lets the modal call return.
 */
#include "production/ui/Production_screenshot.hpp"

#include "app/Main_window.hpp"
#include "production/ui/TForm_u0.hpp"

#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace kw::automation {

namespace {

// Long enough for a few passes of the runner on the real clock.
constexpr int production_settle_ms = 2500;

TForm_u0* production_window()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<TForm_u0*>(widget))
            return form;
    }
    return nullptr;
}

} // namespace

bool save_production_window(TForm_main& main, const QString& path)
{
    // The QPointer turns null if the window is destroyed during the wait.
    QPointer<TForm_u0> form = production_window();
    auto saved = std::make_shared<bool>(false);
    if (form) {
        QTimer::singleShot(0, form, [form, path, saved] {
            QEventLoop loop;
            QTimer::singleShot(production_settle_ms, &loop, &QEventLoop::quit);
            loop.exec();
            if (!form)
                return;
            const QPixmap picture = form->grab();
            *saved = !picture.isNull() && picture.save(path, "PNG");
            form->close();
        });
        main.Button_productionClick();
    }
    std::printf("%s %s\n", *saved ? "saved" : "FAILED", qPrintable(path));
    return *saved;
}

} // namespace kw::automation
