/*
 * Writes one entry for each escaped exception to exception.txt in the chosen folder, and passes a
 * Polish message that names the file to the show callback. report ignores calls made while it is
 * already reporting and catches every exception, so a failed write or a throwing message box ends
 * in a line on standard error and not in another exception.
 */
#include "app/Exception_report.hpp"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cstdio>

namespace kw {

Exception_report::Exception_report(QString folder, Show show)
    : folder_(folder.isEmpty() ? default_folder() : std::move(folder)), show_(std::move(show))
{
}

QString Exception_report::default_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString Exception_report::report_path() const
{
    return QDir(folder_).filePath(QString::fromLatin1(file_name));
}

QString Exception_report::entry(const QDateTime& time, const QString& message, const QString& where)
{
    return QStringLiteral("time: %1\nmessage: %2\nwhere: %3\n\n")
        .arg(time.toString(Qt::ISODateWithMs), message, where);
}

QString Exception_report::shown_text(const QString& report_path, bool saved, const QString& message)
{
    const QString path = QDir::toNativeSeparators(report_path);
    // The saved or not-saved sentence takes the native path as %1; the error message is added last
    // without arg(), so a % in it stays as written.
    return QString::fromUtf8(unexpected_text) + QString::fromUtf8(saved ? saved_text : not_saved_text).arg(path)
        + QString::fromUtf8(message_text) + message;
}

bool Exception_report::append(const QString& text) const
{
    // Creates the folder first; a folder that cannot be made, a file that cannot be opened or a
    // short write all answer false.
    if (!QDir().mkpath(folder_))
        return false;
    QFile file(report_path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size();
}

void Exception_report::report(const QString& message, const QString& where) noexcept
{
    // A report raised while another is being made, for example from the show callback, is dropped.
    if (reporting_)
        return;
    reporting_ = true;
    try {
        const bool saved = append(entry(QDateTime::currentDateTime(), message, where));
        if (!saved)
            std::fprintf(stderr, "kestrelwizard: cannot write %s\n", qPrintable(report_path()));
        if (show_)
            show_(shown_text(report_path(), saved, message));
    } catch (...) {
        std::fprintf(stderr, "kestrelwizard: exception while reporting: %s\n", qPrintable(message));
    }
    reporting_ = false;
}

} // namespace kw
