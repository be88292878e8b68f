/*
 * Saves a picture of the loop module dialog for automation. It finds an existing TForm_tov, queues
 * reads of present addresses, system addresses and options, then grabs and saves the window. The
 * queued step then closes the dialog, which main's button opens modally. It prints "saved" or
 * "FAILED" with the path.
 */
#include "loopmodule/Loop_module_screenshot.hpp"

#include "app/Main_window.hpp"
#include "loopmodule/Tov_config.hpp"

#include <QApplication>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace kw::automation {

namespace {

TForm_tov* loop_module_window()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* form = qobject_cast<TForm_tov*>(widget))
            return form;
    }
    return nullptr;
}

} // namespace

bool save_loop_module_window(TForm_main& main, const QString& path)
{
    QPointer<TForm_tov> form = loop_module_window();
    // Shared so the queued lambda can report its result to this frame once the modal loop returns.
    auto saved = std::make_shared<bool>(false);
    if (form) {
        // The window is modal: the work happens inside its own event loop.
        QTimer::singleShot(0, form, [form, path, saved] {
            form->Button_read_presentClick();
            form->Button_read_in_sysClick();
            form->Button_read_optionsClick();
            // A few passes let the widgets repaint with the read results before the grab.
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            const QPixmap picture = form->grab();
            *saved = !picture.isNull() && picture.save(path, "PNG");
            // Accepting ends the modal loop, so SpeedButton_tovClick returns and the result can be
            // printed.
            form->accept();
        });
        main.SpeedButton_tovClick();
    }
    // Without a loop module window nothing is queued, so this prints FAILED and returns false.
    std::printf("%s %s\n", *saved ? "saved" : "FAILED", qPrintable(path));
    return *saved;
}

} // namespace kw::automation
