/*
 * Finds the panel window and drives it through connecting and choosing an address with the given
 * password. It then grabs the window into a PNG file and prints whether that worked.
 */
#include "panel/Panel_screenshot.hpp"

#include "app/Main_window.hpp"
#include "panel/Wel_connection.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <cstdio>

namespace kw::automation {

namespace {

TForm_wel* panel_window()
{
    // The first panel window among all application widgets is used; with none, nothing is driven
    // and FAILED is printed.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* form = qobject_cast<TForm_wel*>(widget))
            return form;
    }
    return nullptr;
}

} // namespace

bool save_panel_window(TForm_main& main, const QString& path, const QString& password)
{
    bool saved = false;
    if (TForm_wel* form = panel_window()) {
        main.Button_welClick();
        if (auto* edit = form->findChild<QLineEdit*>(QStringLiteral("medt_check_password")))
            edit->setText(password);
        form->Button_connectClick();
        form->Button_editClick();
        // Events queued by the clicks are handled before the window is grabbed.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QPixmap picture = form->grab();
        saved = !picture.isNull() && picture.save(path, "PNG");
        // Hidden, not closed: closing would ask, and its disconnect takes ten seconds.
        form->hide();
    }
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    return saved;
}

} // namespace kw::automation
