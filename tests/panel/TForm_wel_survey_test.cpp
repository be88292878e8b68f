// The panel window's loop survey and its dirt reading of the chosen detector.
#include "panel/Panel_window_fixture.hpp"

#include <QCheckBox>
#include <QPlainTextEdit>

namespace kw::test {
namespace {

using Wel_survey = Panel_window;

// Only the password is typed before the survey starts. It connects by itself, reads the detectors
// in loop order and ends with the full disconnect sequence, whose lines form the tail of the log.
TEST_F(Wel_survey, connects_reads_every_detector_records_each_and_disconnects)
{
    type_password("1234");
    control<QPushButton>("Button_survey")->click();
    const QStringList log = window->log_lines();
    EXPECT_TRUE(log.contains("Przegląd linii: odczyt wszystkich czujek..."));
    EXPECT_TRUE(log.contains("Czujka 17 (3 z 3), pozostało około 15 s")) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains("Przegląd linii zakończony: odczytano 3 z 3 czujek."));
    EXPECT_EQ(log.mid(log.size() - disconnect_log().size()), disconnect_log());
    // One visit is recorded per detector, plus one finished record for the whole survey.
    ASSERT_EQ(history.visits.size(), 3u);
    EXPECT_EQ(history.visits[1].loop_address, 5);
    EXPECT_EQ(history.visits[1].kind, "survey");
    EXPECT_TRUE(history.visits[1].dirt_percent);
    EXPECT_EQ(history.finished.size(), 1u);
    EXPECT_FALSE(window->panel_connected());
    EXPECT_TRUE(control<QPushButton>("Button_survey")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("Button_survey_stop")->isEnabled());
}

// Stop is taken between detectors: the one being read is finished and kept.
TEST_F(Wel_survey, stop_ends_it_after_the_detector_being_read_and_still_disconnects)
{
    type_password("1234");
    auto* memo = control<QPlainTextEdit>("Memo_log");
    // Stop is clicked from inside a log update, as soon as a line starting with "1: " appears. A
    // single visit marked ok shows that the detector being read was finished.
    QObject::connect(memo, &QPlainTextEdit::textChanged, [&] {
        if (memo->toPlainText().contains(QStringLiteral("\n1: ")))
            control<QPushButton>("Button_survey_stop")->click();
    });
    control<QPushButton>("Button_survey")->click();
    const QStringList log = window->log_lines();
    EXPECT_TRUE(log.contains("Przegląd linii przerwany.")) << log.join('\n').toStdString();
    ASSERT_EQ(history.visits.size(), 1u);
    EXPECT_TRUE(history.visits[0].ok);
    ASSERT_EQ(history.finished.size(), 1u);
    EXPECT_TRUE(history.finished[0].stopped);
    // A stopped survey still runs the disconnect, which ends with the scan restarted.
    EXPECT_EQ(log.back(), "Start skanowania OK");
}

TEST_F(Wel_survey, reads_the_chosen_detectors_dirt)
{
    // Without a connection only the refusal is logged, and nothing is recorded.
    window->Button_read_dustClick();
    EXPECT_EQ(new_log(), QStringList{"Brak połączenia z centralą."});
    connect_with("1234");
    addresses()->setCurrentIndex(1);
    window->Button_editClick();
    // Discards the connect and selection lines.
    new_log();
    window->Button_read_dustClick();
    ASSERT_EQ(history.visits.size(), 1u);
    const Visit& v = history.visits[0];
    EXPECT_EQ(v.kind, "short_read");
    EXPECT_EQ(v.loop_address, 5);
    ASSERT_TRUE(v.dirt_percent);
    // The logged percentage is the same value as the one recorded in the visit.
    EXPECT_EQ(new_log(), QStringList{QStringLiteral("Zabrudzenie czujki 5: %1%").arg(*v.dirt_percent)});
    EXPECT_TRUE(window->panel_connected()) << "the connection stays for the main window's commands";
}

} // namespace
} // namespace kw::test

#include "history/History.hpp"

#include <QTemporaryDir>

namespace kw::test {
namespace {

TEST_F(Wel_survey, the_last_survey_goes_into_a_pdf_report)
{
    QTemporaryDir folder;
    // A real history store in a temporary folder replaces the recording one, and make() rebuilds
    // the window so it is given the new recorder.
    History kept(folder.filePath(QStringLiteral("history.sqlite")).toStdString(), "station", {});
    recorder = &kept;
    make(default_scene());
    // The report button stays disabled until a survey has been run.
    EXPECT_FALSE(control<QPushButton>("Button_survey_report")->isEnabled());
    type_password("1234");
    control<QPushButton>("Button_survey")->click();
    ASSERT_TRUE(control<QPushButton>("Button_survey_report")->isEnabled());
    const QString pdf = folder.filePath(QStringLiteral("survey.pdf"));
    // The next file dialog answers with this path.
    dialogs.file_answers = {pdf};
    new_log();
    control<QPushButton>("Button_survey_report")->click();
    EXPECT_EQ(new_log(), QStringList{QStringLiteral("Raport zapisano: %1").arg(pdf)});
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file starts with the bytes %PDF-.
    EXPECT_TRUE(file.read(5) == "%PDF-");
}

} // namespace
} // namespace kw::test
