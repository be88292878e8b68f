/*
 * Shared steps for the picture runs: let queued events run, grab a window to a PNG file, and print
 * a saved or FAILED line for each picture.
 */
#include "app/Automation_pictures.hpp"

#include <QCoreApplication>
#include <QPixmap>
#include <cstdio>

namespace kw::automation {

void settle()
{
    // Five passes, so events posted while others are handled (a layout request, then its paint)
    // also run.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

bool report_picture(bool saved, const QString& path)
{
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    return saved;
}

bool grab_picture(QWidget& window, const QString& path)
{
    const QPixmap picture = window.grab();
    return !picture.isNull() && picture.save(path, "PNG");
}

bool save_picture(QWidget& window, const QString& path)
{
    return report_picture(grab_picture(window, path), path);
}

} // namespace kw::automation
