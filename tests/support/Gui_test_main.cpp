// main() of every GUI test program: the windows are built offscreen, so the tests run
// without a display (and test discovery works anywhere).
#include "widgets/Application.hpp"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

#include "support/Qt_messages.hpp"

namespace kw::test {
QStringList& qt_warnings()
{
    static QStringList warnings;
    return warnings;
}
} // namespace kw::test

namespace {
// Every warning or error of the toolkit is kept for the fixtures to check, and shown;
// only the offscreen platform's notes that it cannot pass size hints on or raise a
// window (it says so each time) are not shown.
void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        kw::test::qt_warnings().append(message);
    if (!message.contains(QLatin1String("This plugin does not support")))
        std::fprintf(stderr, "%s\n", qPrintable(message));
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
    // Copies of detector memory kept before writes land in a private data folder too.
    QTemporaryDir data_home;
    if (data_home.isValid())
        qputenv("XDG_DATA_HOME", data_home.path().toUtf8());
    qInstallMessageHandler(collect);
    // Reports land in a test folder, never in the user's data folder.
    QStandardPaths::setTestModeEnabled(true);
    // The program's application object: it reports what an event handler lets escape.
    kw::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrelwizard-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
