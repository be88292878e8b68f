/*
 * Saves pictures of the main window in particular states, each through report_picture so the run
 * prints a saved or FAILED line for it. Size and scroll changes made for a picture are undone
 * afterwards, except in the panel read, which leaves the main window where the read left it. For
 * the panel picture, a queued slot on the progress bar takes the picture in the middle of a read
 * that runs inside a single call.
 */
#include "app/Automation_more_pictures.hpp"

#include "app/Automation_layout.hpp"
#include "app/Automation_pictures.hpp"
#include "app/TForm_main.hpp"
#include "widgets/Qt_dialogs.hpp"
#include "panel/TForm_wel.hpp"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

namespace kw::automation {

namespace {

// Far enough into the read to show it under way.
constexpr int panel_picture_step = 5;

// Shows the page and settles before grabbing, so the picture holds the page's finished layout.
bool save_page(TForm_main& window, Editor_page page, const QString& path)
{
    window.show_page(page);
    settle();
    return save_picture(window, path);
}

// The two windows as they stand on the screen, side by side.
bool grab_side_by_side(QWidget& left, QWidget& right, const QString& path)
{
    const QPixmap a = left.grab();
    const QPixmap b = right.grab();
    if (a.isNull() || b.isNull())
        return false;
    // The canvas is as wide as both windows together and as tall as the taller one; the strip
    // below the shorter one gets the left window's background colour.
    QPixmap both(a.width() + b.width(), std::max(a.height(), b.height()));
    both.fill(left.palette().color(QPalette::Window));
    QPainter painter(&both);
    painter.drawPixmap(0, 0, a);
    painter.drawPixmap(a.width(), 0, b);
    painter.end();
    return both.save(path, "PNG");
}

} // namespace

bool save_at_minimum_size(TForm_main& window, const QString& path)
{
    const QSize kept = window.size();
    // The earlier size is put back and settled afterwards, so later pictures see the window as it
    // was.
    window.resize(window.minimumSize());
    const bool saved = save_page(window, Editor_page::advanced, path);
    window.resize(kept);
    settle();
    return saved;
}

bool save_advanced_page_end(TForm_main& window, const QString& path)
{
    window.show_page(Editor_page::advanced);
    settle();
    auto* box = window.findChild<QScrollArea*>(QStringLiteral("ScrollBox_adv"));
    // Without the scroll area the picture is reported as failed rather than taken unscrolled.
    if (!box)
        return report_picture(false, path);
    // Scrolls to the end for the picture, then back to the top so that later pictures start
    // unscrolled.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    const bool saved = save_picture(window, path);
    box->verticalScrollBar()->setValue(0);
    return saved;
}

bool save_file_dialog(TForm_main& window, const QString& path)
{
    // A folder of the kind a technician keeps, not the machine's own.
    QTemporaryDir folder;
    // Each file gets one settings line so it has some content; a file that cannot be opened is
    // simply left out.
    for (const char* name : {"czujki-hala-A.cfg", "czujki-hala-B.cfg", "magazyn.cfg", "notatki.txt"}) {
        QFile file(QDir(folder.path()).filePath(QString::fromLatin1(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write("CKB#CheckBox_blink$C=true\r\n");
    }
    QDir(folder.path()).mkdir(QStringLiteral("archiwum"));
    const File_dialog_request request{QStringLiteral("Pliki konfiguracyjne (*.cfg);;Wszystkie pliki (*.*)"),
                                      QStringLiteral("cfg"), folder.path()};
    const auto dialog = Qt_dialogs::make_file_dialog(&window, request, false);
    dialog->resize(760, 440);
    dialog->show();
    settle();
    // The picture and the text check are taken while the dialog is shown; then it is rejected, so
    // no file is chosen.
    const bool saved = grab_picture(*dialog, path);
    const bool whole = check_window_texts(*dialog, QStringLiteral("file dialog"));
    dialog->reject();
    // saved goes through report_picture first, so its line is printed even when a text was cut.
    return report_picture(saved, path) && whole;
}

bool save_panel_read(TForm_main& window, const QString& path)
{
    auto* panel = find_window<TForm_wel>(QApplication::allWidgets());
    auto* bar = window.findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
    // Needs a panel window that is already connected and the progress bar; otherwise nothing is
    // read and the picture is reported as failed.
    if (!panel || !bar || !panel->panel_connected())
        return report_picture(false, path);
    window.Button_welClick(); // the panel window beside the main window again
    settle();
    bool saved = false, taken = false, whole = true;
    // Queued: taken when the read lets events run, with the step's texts in place.
    const auto connection = QObject::connect(
        bar, &QProgressBar::valueChanged, &window,
        [&](int value) {
            // Only the first progress value at or past the step is used; every later change
            // returns at once.
            if (taken || value < panel_picture_step)
                return;
            taken = true;
            // Runs queued layout requests now so that the grabbed widgets already have their new
            // geometry.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            saved = grab_side_by_side(window, *panel, path);
            whole = check_window_texts(window, QStringLiteral("main window during a panel read"));
        },
        Qt::QueuedConnection);
    // The read runs inside this call, and the queued slot fires when the read lets events run, so
    // the picture falls within the read.
    window.Button_read_krv58Click();
    // Disconnected once the read is over, so later reads take no picture and never touch the
    // locals the lambda holds by reference.
    QObject::disconnect(connection);
    panel->hide(); // not closed: closing would ask, and its disconnect takes ten seconds
    return report_picture(saved, path) && whole;
}

} // namespace kw::automation
