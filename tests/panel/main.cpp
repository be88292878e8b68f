// The panel window's tests build real windows, so they need an application; without a
// display they run on the offscreen platform (also while the tests are listed).
#include "app/Application.hpp"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QtMessageHandler standard_handler = nullptr;

// The offscreen platform cannot pass size hints on or raise a window; it says so each time.
void quiet_platform_notes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("This plugin does not support")))
        return;
    if (standard_handler)
        standard_handler(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private runtime folder: the toolkit wants one, and a real session's lock stays untouched.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid()) {
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
    QStandardPaths::setTestModeEnabled(true);
    kw::Application app(argc, argv);
    standard_handler = qInstallMessageHandler(quiet_platform_notes);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
