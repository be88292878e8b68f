// An exception that escapes an event handler is written to exception.txt (time,
// message, where) and shown with the file's full path, and the program goes on.
#include "widgets/Exception_guard.hpp"
#include "app/Exception_report.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace kw {
namespace {

class Exception_report_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        report = std::make_unique<Exception_report>(dir.path() + "/data", [this](const QString& text) {
            shown.push_back(text);
        });
        Exception_guard::set_reporter([this](const QString& message, const QString& where) {
            report->report(message, where);
        });
    }
    void TearDown() override { Exception_guard::set_reporter({}); }

    QString file_text() const
    {
        QFile f(report->report_path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    std::vector<QString> shown;
    std::unique_ptr<Exception_report> report;
};

TEST_F(Exception_report_test, a_handler_exception_is_shown_and_written_and_the_program_goes_on)
{
    // An event handler that throws, reached through the application object as any
    // event of the program is.
    struct Throwing final : QObject {
        bool event(QEvent*) override { throw std::runtime_error("Nie można otworzyć pliku"); }
    } handler;
    handler.setObjectName("Button_test");
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&handler, &event));

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], QStringLiteral("W aplikacji wystąpił nieoczekiwany wyjątek. Raport został zapisany w pliku ")
                            + dir.path() + QStringLiteral("/data/exception.txt. Komunikat błędu: Nie można otworzyć pliku"));
    const QString text = file_text();
    EXPECT_TRUE(text.contains(QStringLiteral("message: Nie można otworzyć pliku"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Button_test"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("time: "))) << text.toStdString();

    // Still alive and reporting.
    Exception_guard::run("second", [] { throw 42; });
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].endsWith(QStringLiteral("Komunikat błędu: nieznany wyjątek")));
    EXPECT_EQ(file_text().count(QStringLiteral("message: ")), 2);
}

TEST_F(Exception_report_test, a_report_that_cannot_be_written_is_not_claimed_as_saved)
{
    // A folder that cannot be made, and a report file that is a folder.
    QDir(dir.path()).mkpath(QStringLiteral("taken/exception.txt"));
    for (const QString& folder : {QStringLiteral("/proc/kestrelwizard-no-such-folder"), dir.path() + "/taken"}) {
        shown.clear();
        Exception_report blocked(folder, [this](const QString& text) { shown.push_back(text); });
        blocked.report(QStringLiteral("boom"), QStringLiteral("here"));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], QStringLiteral("W aplikacji wystąpił nieoczekiwany wyjątek. Nie udało się zapisać raportu "
                                           "w pliku ")
                                + folder + QStringLiteral("/exception.txt. Komunikat błędu: boom"));
    }
}

} // namespace
} // namespace kw
