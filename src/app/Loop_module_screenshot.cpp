/*
 * Photographs the loop-module window while it runs modally. A zero-delay timer queued on the form
 * fires inside the window's own event loop, which SpeedButton_tovClick starts. The timer performs
 * the three reads, grabs the picture and accepts the window, and the result comes back through a
 * shared flag.
 */
#include "app/Loop_module_screenshot.hpp"

#include "app/Automation_pictures.hpp"
#include "app/TForm_main.hpp"
#include "loopmodule/TForm_tov.hpp"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace kw::automation {

bool save_loop_module_window(TForm_main& main, const QString& path)
{
    QPointer<TForm_tov> form = find_window<TForm_tov>(QApplication::allWidgets());
    // Shared so that the queued lambda and this function both see the result after the modal call
    // returns.
    auto saved = std::make_shared<bool>(false);
    if (form) {
        // The window is modal: the work happens inside its own event loop.
        QTimer::singleShot(0, form, [form, path, saved] {
            form->Button_read_presentClick();
            form->Button_read_in_sysClick();
            form->Button_read_optionsClick();
            settle();
            *saved = grab_picture(*form, path);
            form->accept();
        });
        // The queued lambda runs from inside this call; it does not run before it.
        main.SpeedButton_tovClick();
    }
    // When no window was found, saved stays false and a failure is reported.
    return report_picture(*saved, path);
}

} // namespace kw::automation
