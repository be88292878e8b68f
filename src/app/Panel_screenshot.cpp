/*
 * Photographs the panel window by direct calls in sequence: open it from the main window, type the
 * password, connect, edit, let events settle, grab the picture and hide the window.
 */
#include "app/Panel_screenshot.hpp"

#include "app/Automation_pictures.hpp"
#include "app/TForm_main.hpp"
#include "panel/TForm_wel.hpp"

#include <QApplication>
#include <QLineEdit>

namespace kw::automation {

bool save_panel_window(TForm_main& main, const QString& path, const QString& password)
{
    bool saved = false;
    if (auto* form = find_window<TForm_wel>(QApplication::allWidgets())) {
        main.Button_welClick();
        // If the field is not found, the connect goes ahead with no password typed.
        if (auto* edit = form->findChild<QLineEdit*>(QStringLiteral("medt_check_password")))
            edit->setText(password);
        form->Button_connectClick();
        form->Button_editClick();
        settle();
        saved = grab_picture(*form, path);
        // Hidden, not closed: closing would ask, and its disconnect takes ten seconds.
        form->hide();
    }
    // With no panel window, saved stays false and a failure is reported.
    return report_picture(saved, path);
}

} // namespace kw::automation
