#include "app/Application_setup.hpp"

#include "app/Program_icon.hpp"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

namespace kw {

void set_up_application(QCoreApplication& app)
{
    QCoreApplication::setApplicationName(QStringLiteral("kestrelwizard"));
    // No display name of its own: the platform would append it to every window title,
    // and the main window's caption is its own.
    QGuiApplication::setDesktopFileName(QStringLiteral("kestrelwizard"));
    QApplication::setWindowIcon(program_icon());
    // Dates, sizes and file kinds in the toolkit's dialogs in the program's language too.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    install_qt_translations(app);
}

QTranslator* install_qt_translations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"), QStringLiteral("_"),
                          folder)
        || !QCoreApplication::installTranslator(translator)) {
        std::fprintf(stderr, "kestrelwizard: no qtbase_pl.qm in %s; dialogs keep the toolkit's English\n",
                     qPrintable(folder));
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace kw
