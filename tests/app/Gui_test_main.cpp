// main() of the GUI test programs: the windows are built offscreen, so the tests run
// without a display (and test discovery works anywhere).
#include "app/Application.hpp"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Qt_messages.hpp"

namespace kw::test {
QStringList& qt_warnings()
{
    static QStringList warnings;
    return warnings;
}
} // namespace kw::test

namespace {
// Every warning or error of the toolkit is kept for the fixtures to check, and shown.
void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        kw::test::qt_warnings().append(message);
    fprintf(stderr, "%s\n", qPrintable(message));
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private runtime folder, so the toolkit has one (it warns otherwise) and the
    // single-instance lock of a real session is never touched.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid()) {
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
    qInstallMessageHandler(collect);
    // Reports land in a test folder, never in the user's data folder.
    QStandardPaths::setTestModeEnabled(true);
    // The program's application object: it reports what an event handler lets escape.
    kw::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrelwizard-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
