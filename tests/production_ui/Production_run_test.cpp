// The production window opened from the main window, with the real runner thread on
// the virtual clock: the modal window, the runner it starts and stops, a line of
// simulated detectors programmed one after another, and the production log.
#include "TForm_u0_fixture.hpp"

#include "config/Cfg_file.hpp"
#include "config/KRV58_flash_config.hpp"
#include "history/History.hpp"
#include "history/Production_report.hpp"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <map>

namespace kw::test {
namespace {

namespace address = krv58::address;

// What one second update showed.
struct Snapshot {
    QString code;
    int address = 0;
    // Keyed by the lamp's object name; the checks use at(), which throws for a name the window
    // does not have.
    std::map<QString, QColor> lamps;
    QString detector_label;
};

// Records what the production window showed at each update and each finished detector's result,
// and reads the state and the log files that a run leaves in a temporary folder.
class Production_run_test : public Production_window_fixture {
protected:
    // Call this after the windows exist; both connections use the form as context, so they are
    // dropped when the form is destroyed.
    void record_snapshots()
    {
        QObject::connect(form.get(), &TForm_u0::updated, form.get(), [this] {
            Snapshot s;
            s.code = form->Edit_code->text();
            s.address = form->CSpinEdit_adr->value();
            // Keeps the colour of every lamp the window lists, so a check can look at any step's
            // lamp as it stood at this update.
            for (Lamp* lamp : form->lamps())
                s.lamps[lamp->objectName()] = lamp->brush_colour();
            s.detector_label = form->Label_osd_info->text();
            snapshots.push_back(s);
        });
        QObject::connect(form.get(), &TForm_u0::detector_finished, form.get(),
                         [this](const Detector_result& r) { results.push_back(r); });
    }
    // A main window with no control counts as not running.
    bool production_running() const { return main->control() && main->control()->production_mode(); }
    // Every log and report goes into the fixture's temporary folder and is removed with it.
    QString log_path(const char* name) const { return log_directory.filePath(QString::fromLatin1(name)); }
    // A file that cannot be opened gives no lines, and empty lines are skipped, so a trailing
    // newline adds none.
    QStringList log_lines(const QString& path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    std::vector<Snapshot> snapshots;
    std::vector<Detector_result> results;
    QTemporaryDir log_directory;
};

TEST_F(Production_run_test, ALineOfDetectorsIsProgrammedOneAfterAnotherAndLogged)
{
    // Three detectors on one line with identity values 1, 2 and 3; the results below expect the
    // codes 0x3e01 to 0x3e03.
    build_line({detector_with(1), detector_with(2), detector_with(3)});
    form->RadioButton_write_adr->setChecked(true);
    form->CheckBox_write_config->setChecked(true);
    form->CheckBox_increment_adr->setChecked(true);
    // With auto increment from 5, the detectors are expected to leave with addresses 6, 7 and 8,
    // each one above the previous.
    form->CSpinEdit_adr->setValue(5);
    read_cfg_text(main->editor(), write_cfg_text(Editor_model{})); // a whole settings file loaded
    // HC is edited on top of the loaded file, so with the configuration write on, each detector's
    // HC word must end as 7.
    main->editor().set_value("CSpinEdit_hc", 7);
    const QString log = log_path("linia.csv");
    form->Edit_log_file->setText(log);
    record_snapshots();

    // The body is queued on a zero timer, so it runs only once events are processed, inside
    // Button_productionClick below; the checks after that call see the window closed again.
    while_open([&] {
        EXPECT_TRUE(form->isModal());
        EXPECT_TRUE(production_running());
        // A failed ASSERT only returns from this lambda; while_open still closes the window
        // afterwards.
        ASSERT_TRUE(wait_until([&] { return results.size() >= 3; }));
        // All three records reached the log while the window is still open.
        EXPECT_EQ(form->logged_count(), 3);
    });
    main->Button_productionClick();

    ASSERT_EQ(results.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].outcome, Detector_outcome::ok) << results[i].message;
        EXPECT_EQ(results[i].number, i + 1);
        EXPECT_EQ(results[i].code_text, QString::asprintf("0x3e%02x", i + 1).toStdString());
        // address_after is 6, 7 and 8: the start of 5 is increased once per detector.
        EXPECT_EQ(results[i].address_after, 6 + i);
        // The address word written into each simulated detector agrees with the reported one.
        EXPECT_EQ(devices.line[i]->word(address::A1), 6 + i);
        EXPECT_EQ(devices.line[i]->word(address::HC), 7);
        // The operator saw it finished: every lamp of a requested step green.
        const QString code = QString::fromStdString(results[i].code_text);
        // Searches every update, not just the last, because the window moves on to the next
        // detector once one finishes.
        const bool seen_done = std::any_of(snapshots.begin(), snapshots.end(), [&](const Snapshot& s) {
            return s.code == code && s.address == 6 + i && s.lamps.at("Shape_adr_write") == lamp_colour::green &&
                   s.lamps.at("Shape_config_write") == lamp_colour::green &&
                   s.lamps.at("Shape_config_read") == lamp_colour::green &&
                   s.lamps.at("Shape_T_read") == lamp_colour::green &&
                   s.lamps.at("Shape_result") == lamp_colour::green;
        });
        EXPECT_TRUE(seen_done);
    }

    const QStringList lines = log_lines(log);
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], QString::fromLatin1(Production_log::csv_header));
    // Lines for the first and the last detector, matched by their codes and their addresses 6 and
    // 8.
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",0x3e01,1,6,"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[3].contains(QStringLiteral(",0x3e03,1,8,"))) << lines[3].toStdString();

    // Each finished detector is in the history as well, with the log's sequence.
    std::vector<Visit> produced;
    // Only production visits are kept, in recording order.
    for (const Visit& v : history.visits)
        if (v.kind == visit_kind::production)
            produced.push_back(v);
    ASSERT_EQ(produced.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(produced[i].production);
        EXPECT_TRUE(produced[i].ok);
        EXPECT_EQ(produced[i].loop_address, 6 + i);
        EXPECT_EQ(produced[i].code(), QString::asprintf("0x3e%02x", i + 1).toStdString());
        // Sequence and number both count 1, 2, 3 in finish order, and all three share the first
        // visit's run.
        EXPECT_EQ(produced[i].production->sequence, i + 1);
        EXPECT_EQ(produced[i].production->number, i + 1);
        EXPECT_EQ(produced[i].production->run, produced[0].production->run);
        EXPECT_FALSE(produced[i].detector().empty()) << "the configuration was read";
    }

    // Closed: the monitor runs again and the production lamps are grey.
    ASSERT_NE(main->control(), nullptr);
    // Closing the window takes the control back out of production mode.
    EXPECT_FALSE(main->control()->production_mode());
    for (Lamp* lamp : form->lamps())
        EXPECT_EQ(lamp->brush_colour(), lamp_colour::grey) << lamp->objectName().toStdString();
}

TEST_F(Production_run_test, TheReportButtonWritesTheRunFromTheHistory)
{
    // A history file replaces the recording one; it must be set before build_line, because the
    // windows receive the recorder when they are made.
    History kept(log_path("history.sqlite").toStdString(), "station", {});
    recorder = &kept;
    build_line({detector_with(1), detector_with(2)});
    record_snapshots();
    auto* button = form->findChild<QPushButton*>(QStringLiteral("Button_report"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled()) << "no run yet";
    const QString pdf = log_path("run.pdf");
    // Queued answer for the next file dialog, so the report is saved at this path.
    dialogs.file_answers = {pdf};

    while_open([&] {
        ASSERT_TRUE(wait_until([&] { return results.size() >= 2; }));
        ASSERT_TRUE(button->isEnabled());
        // Clicked while the line runs, so the report covers the two detectors finished so far.
        button->click(); // while the line runs: the run so far
    });
    main->Button_productionClick();

    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join('\n').toStdString();
    EXPECT_EQ(dialogs.messages[0], QStringLiteral("Raport zapisano: %1").arg(pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first five bytes are checked against the PDF header.
    EXPECT_TRUE(file.read(5) == "%PDF-");
    Production_report report;
    std::string error;
    // Reads the run back from the history database with no run given, and expects both detectors
    // counted as passed.
    ASSERT_TRUE(production_report(*kept.database(), std::nullopt, report, error)) << error;
    EXPECT_EQ(report.total(), 2);
    EXPECT_EQ(report.passed, 2);
    main->stop_runner(); // the windows go before the history they record into
    // Both windows go here, while kept is still alive; TearDown would reach them only after kept
    // is destroyed at the end of the test body.
    form.reset();
    main.reset();
}

// The configuration write sends the whole advanced page to every detector.
struct Config_write_case {
    const char* title;
    bool write_config;
    bool whole_file; // else only HC edited over the start-up page
    // Whether production is expected to start when the window opens.
    bool starts;
};

class Production_config_write_test : public Production_run_test,
                                     public ::testing::WithParamInterface<Config_write_case> {};

TEST_P(Production_config_write_test, StartsOnlyOverSettingsReadLoadedOrEdited)
{
    const Config_write_case& c = GetParam();
    build_one();
    form->CheckBox_write_config->setChecked(c.write_config);
    // Only this case loads a complete settings file; the others rely on HC alone, edited over the
    // start-up page.
    if (c.whole_file)
        read_cfg_text(main->editor(), write_cfg_text(Editor_model{}));
    main->editor().set_value("CSpinEdit_hc", 7);
    record_snapshots();

    while_open([&] {
        EXPECT_EQ(production_running(), c.starts);
        EXPECT_EQ(form->CheckBox_thread_active->isChecked(), c.starts);
        if (c.starts) {
            // With the write on, its lamp turning green shows the write went through; otherwise
            // the lamp of the configuration read is watched.
            const char* lamp = c.write_config ? "Shape_config_write" : "Shape_config_read";
            EXPECT_TRUE(wait_until(
                [&] { return !snapshots.empty() && snapshots.back().lamps.at(lamp) == lamp_colour::green; }));
            return;
        }
        // Refused: exactly one message, which names the missing settings.
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QString& text = dialogs.messages[0];
        EXPECT_TRUE(text.startsWith(QStringLiteral("Nie uruchomiono produkcji."))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Optyczna"))) << "names what is missing";
        // HC was edited, so it is not listed among the missing settings.
        EXPECT_FALSE(text.contains(QStringLiteral("\n- 26. HC"))) << "HC was edited";
        // Ticking the automat again is refused again while nothing changed.
        form->CheckBox_thread_active->setChecked(true);
        EXPECT_FALSE(production_running());
        EXPECT_EQ(dialogs.messages.size(), 2);
        // Counted here: once the window closes, the main window's monitor greets the detector again.
        EXPECT_EQ(devices.detector->exchange_count(), 0u) << "nothing was sent";
    });
    main->Button_productionClick();
    // Sector F3 is erased and HC becomes 7 only in a case that started with the configuration
    // write on.
    EXPECT_EQ(devices.detector->erase_count(address::F3) > 0, c.starts && c.write_config);
    EXPECT_EQ(devices.detector->word(address::HC) == 7, c.starts && c.write_config);
}

// Only the case with placeholders and the write on is refused; each case's title becomes its test
// name.
INSTANTIATE_TEST_SUITE_P(
    Cases, Production_config_write_test,
    ::testing::Values(Config_write_case{"placeholders_with_the_write", true, false, false},
                      Config_write_case{"placeholders_without_the_write", false, false, true},
                      Config_write_case{"a_whole_file_loaded", true, true, true}),
    [](const ::testing::TestParamInfo<Config_write_case>& info) { return std::string(info.param.title); });

TEST_F(Production_run_test, TheProductionButtonOpensTheWindowWithTheMainWindowsOptions)
{
    Scene_dongle dongle;
    dongle.detector = detector_with(0x1234);
    // One detector with identity value 0x1234, and the main window is started with one extra
    // argument.
    build_scene_with(dongle, {QStringLiteral("/prod")});
    // Set in the main window; the production window is expected to show it ticked and its control
    // to use it.
    main->editor().set_checked("CheckBox_ignore_crc", true);
    main->show();
    auto* button = main->findChild<QPushButton*>(QStringLiteral("Button_production"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    ASSERT_TRUE(button->isEnabled());
    // The monitor greets the detector and puts its code into the main window.
    ASSERT_TRUE(wait_until([&] { return main->editor().text(Editor_model::edit_code) == "0x3e1234"; }));
    record_snapshots();

    while_open([&] {
        EXPECT_TRUE(form->shown());
        // The window takes its options from the main window as it opens, and starts with the
        // automat and the configuration read ticked.
        EXPECT_TRUE(form->CheckBox_ignore_CRC->isChecked());
        EXPECT_TRUE(form->CheckBox_thread_active->isChecked());
        EXPECT_TRUE(form->CheckBox_read_config->isChecked());
        EXPECT_EQ(form->Edit_code->text(), "0x3e1234");
        ASSERT_TRUE(production_running());
        EXPECT_TRUE(main->control()->procedures().ignore_crc());
        // Greeted by the monitor already: production goes straight to its steps.
        ASSERT_TRUE(wait_until([&] { return !snapshots.empty() && snapshots.back().lamps.at("Shape_config_read") == lamp_colour::green; }));
        EXPECT_EQ(form->CSpinEdit_adr->value(), 1); // read, not increased: not a new detector
    });
    // This click opens the modal window, in which the queued body runs and then closes it.
    button->click();

    EXPECT_FALSE(form->shown());
    ASSERT_NE(main->control(), nullptr);
    EXPECT_FALSE(main->control()->production_mode());
    main->close();
}

TEST_F(Production_run_test, UntickingTheAutomatStopsAndTickingStartsAFreshControl)
{
    build_one();
    record_snapshots();

    while_open([&] {
        ASSERT_TRUE(wait_until([&] { return !snapshots.empty() && snapshots.back().lamps.at("Shape_config_read") == lamp_colour::green; }));
        // Unticking stops the runner at once: no runner is left, and every lamp turns grey.
        form->CheckBox_thread_active->setChecked(false);
        EXPECT_EQ(main->runner(), nullptr);
        for (Lamp* lamp : form->lamps())
            EXPECT_EQ(lamp->brush_colour(), lamp_colour::grey) << lamp->objectName().toStdString();
        // Exchanges made before the restart, the baseline for measuring the fresh control's read.
        const std::uint64_t exchanges = devices.detector->exchange_count();
        snapshots.clear();

        form->CheckBox_thread_active->setChecked(true);
        ASSERT_TRUE(production_running());
        // The fresh control reads the whole configuration again (at once: the
        // detector was greeted before).
        ASSERT_TRUE(wait_until([&] { return !snapshots.empty() && snapshots.back().lamps.at("Shape_config_read") == lamp_colour::green; }));
        // More than read_step_count new exchanges shows that the whole configuration was read
        // again rather than taken over.
        EXPECT_GT(devices.detector->exchange_count(), exchanges + KRV58_procedures::read_step_count);
    });
    main->Button_productionClick();
}

TEST_F(Production_run_test, IgnoreCrcGoesToTheMainWindowAndTheRunningControlKeepsItsValue)
{
    build_one();
    record_snapshots();
    while_open([&] {
        ASSERT_TRUE(production_running());
        EXPECT_FALSE(main->control()->procedures().ignore_crc());
        // The tick goes straight to the main window's editor, but the running control keeps the
        // value it was made with.
        form->CheckBox_ignore_CRC->setChecked(true);
        EXPECT_TRUE(main->editor().checked("CheckBox_ignore_crc"));
        EXPECT_FALSE(main->control()->procedures().ignore_crc());
        // The next start takes it.
        form->CheckBox_thread_active->setChecked(false);
        form->CheckBox_thread_active->setChecked(true);
        ASSERT_TRUE(production_running());
        EXPECT_TRUE(main->control()->procedures().ignore_crc());
    });
    main->Button_productionClick();
}

// Production whose records go nowhere would lose them all: the line does not start.
TEST_F(Production_run_test, AnUnwritableLogIsReportedAtTheStartAndTheLineDoesNotStart)
{
    build_one();
    // A folder that does not exist, so the log cannot be opened.
    form->Edit_log_file->setText(log_path("no-such-folder/log.csv"));
    record_snapshots();
    while_open([&] {
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Nie można otworzyć dziennika produkcji ")))
            << dialogs.messages[0].toStdString();
        // The log state label shows the same text the message starts with, and it is drawn in red.
        EXPECT_TRUE(dialogs.messages[0].startsWith(form->Label_log_state->text()));
        EXPECT_EQ(form->Label_log_state->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_FALSE(production_running());
        EXPECT_FALSE(form->CheckBox_thread_active->isChecked());
    });
    main->Button_productionClick();
    EXPECT_TRUE(results.empty());
}

TEST_F(Production_run_test, ADetectorStillInTheDongleWhenProductionStopsIsLoggedAsStopped)
{
    Detector_setup setup = detector_with(0x1234);
    setup.faults.ignore_writes = true; // the address write never succeeds
    build_one(setup);
    // Both steps are requested; the address write is the one that fails.
    form->CheckBox_read_config->setChecked(true);
    form->RadioButton_write_adr->setChecked(true);
    const QString log = log_path("stop.jsonl");
    form->Edit_log_file->setText(log);
    record_snapshots();
    // Greeted, then one failed write: stopped well before it is given up.
    while_open([&] { ASSERT_TRUE(wait_until([&] { return snapshots.size() >= 2; })); });
    main->Button_productionClick();

    ASSERT_EQ(results.size(), 1u);
    // Closing the window stopped the detector part-way, and the address write is not counted as
    // done.
    EXPECT_EQ(results[0].outcome, Detector_outcome::stopped);
    EXPECT_FALSE(results[0].plan.done(Process_step::write_address));
    const QStringList lines = log_lines(log);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\"stopped\""))) << lines[0].toStdString();
}

TEST_F(Production_run_test, TheLogFileButtonTakesTheNameChosen)
{
    build_one();
    const QString chosen = log_path("wybrany.jsonl");
    dialogs.file_answers.push_back(chosen);
    form->Button_log_file->click();
    EXPECT_EQ(form->Edit_log_file->text(), chosen);
    ASSERT_EQ(dialogs.file_requests.size(), 1u);
    // Asked as a save dialog, offering *.jsonl in its filter.
    EXPECT_TRUE(dialogs.save_requests.at(0));
    EXPECT_TRUE(dialogs.file_requests[0].filter.contains(QStringLiteral("*.jsonl")));
}

} // namespace
} // namespace kw::test

namespace kw::test {
namespace {

// Two detectors must never leave with the same address: the line stops at the end of
// the range with a message, before anything is written to the next detector.
TEST_F(Production_run_test, AutoIncrementStopsTheLineAtTheLastAddress)
{
    build_line({detector_with(1), detector_with(2), detector_with(3)});
    form->RadioButton_write_adr->setChecked(true);
    form->CheckBox_increment_adr->setChecked(true);
    // From 98 with increment, the first detector leaves with 99, the end of the range, so the
    // second must stop before any write.
    form->CSpinEdit_adr->setValue(98);
    record_snapshots();
    while_open([&] { ASSERT_TRUE(wait_until([&] { return !dialogs.messages.isEmpty(); })); });
    main->Button_productionClick();

    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Produkcja zatrzymana: wykorzystano ostatni adres (99)")))
        << dialogs.messages[0].toStdString();
    EXPECT_FALSE(form->CheckBox_thread_active->isChecked());
    // Two results: the first passed and the second stopped, so the third detector was never
    // reached.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].outcome, Detector_outcome::ok) << results[0].message;
    EXPECT_EQ(results[0].address_after, 99);
    EXPECT_EQ(results[1].outcome, Detector_outcome::stopped);
    // No SEG_C erase on the second detector: nothing was written to it.
    EXPECT_EQ(devices.line[1]->erase_count(krv58::SEG_C), 0u);
    EXPECT_EQ(form->counters().passed(), 1);
    EXPECT_EQ(form->counters().incomplete(), 1);
}

// The log path counts from the moment it is entered and is kept for the next start;
// a record that cannot be written stops the line and is kept until the log takes it.
TEST_F(Production_run_test, ALogWriteErrorStopsTheLineAndTheRecordWaitsForAWritableLog)
{
    build_line({detector_with(1), detector_with(2)});
    const QString full = log_path("pelny.jsonl");
    // Linked to /dev/full, where opening works but every write fails, so the first record cannot
    // be written.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), full));
    form->Edit_log_file->setText(full);
    // setText does not emit editingFinished, so the signal is sent by hand, and it stores the path
    // in the settings.
    emit form->Edit_log_file->editingFinished();
    EXPECT_EQ(settings.value(QStringLiteral("log_path")).toString(), full);
    record_snapshots();
    while_open([&] { ASSERT_TRUE(wait_until([&] { return !dialogs.messages.isEmpty(); })); });
    main->Button_productionClick();

    // The line stopped after the first detector, whose record could not be logged.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("Produkcja zatrzymana"))) << dialogs.messages[0].toStdString();
    // The record is held by the window: one unlogged, none logged.
    EXPECT_EQ(form->unlogged_count(), 1u);
    EXPECT_EQ(form->logged_count(), 0);

    // Another path, entered while stopped; the window made anew over the same settings has it.
    const QString good = log_path("dobry.jsonl");
    form->Edit_log_file->setText(good);
    emit form->Edit_log_file->editingFinished();
    EXPECT_EQ(settings.value(QStringLiteral("log_path")).toString(), good);
    form->CheckBox_thread_active->setChecked(true); // the window is not shown: no start
    while_open([&] {
        form->CheckBox_thread_active->setChecked(false);
        form->CheckBox_thread_active->setChecked(true);
        // Restarting while the window is shown, with the good path, writes the held record.
        EXPECT_EQ(form->unlogged_count(), 0u);
    });
    main->Button_productionClick();
    // The shift's tally outlives the restarts of the runner.
    EXPECT_GE(form->counters().total(), 1);
    EXPECT_TRUE(form->Label_counters->text().startsWith(QStringLiteral("Dobre: ")));
    const QStringList lines = log_lines(good);
    ASSERT_GE(lines.size(), 1);
    // The first line in the good log is the held record of detector 1, with sequence 1.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\"code\":\"0x3e01\""))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\"sequence\":1")));

    form.reset();
    // A new window over the same QSettings; TearDown still resets it.
    form = std::make_unique<TForm_u0>(*main, dialogs, &settings);
    EXPECT_EQ(form->Edit_log_file->text(), good);
}

} // namespace
} // namespace kw::test
