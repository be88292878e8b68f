// Configuration files from the advanced page: save and load through the dialogs,
// the "modified" mark in the caption, and files that cannot be read or written.
#include "TForm_main_fixture.hpp"

#include <QFile>
#include <QStandardPaths>
#include <sys/stat.h>

namespace kw::test {
namespace {

// The bare window title. A loaded file adds " (name)", and a change not yet saved adds "*" inside
// the parentheses.
const QString caption = QStringLiteral("KRV58 Vavurizodude v20");

class Main_window_files_test : public Main_window_test {
protected:
    // Each test begins after the monitor's first pass and on the advanced page, where the file
    // buttons are.
    void SetUp() override
    {
        Main_window_test::SetUp();
        open_settled();
        window->show_page(Editor_page::advanced);
    }
    QString path(const char* name) const { return files.filePath(QString::fromLatin1(name)); }
    // The queued path is the answer the recording dialogs give to the next file dialog. Pressing
    // the button then saves to, or loads from, that path as if the user had picked it.
    void save_as(const QString& p)
    {
        dialogs.file_answers.push_back(p);
        window->Button_saveClick();
    }
    void load(const QString& p)
    {
        dialogs.file_answers.push_back(p);
        window->Button_openClick();
    }
    // Holds the configuration files of one test and is removed with the fixture.
    QTemporaryDir files;
};

TEST_F(Main_window_files_test, saving_and_loading_reproduces_the_settings)
{
    Editor_model& editor = window->editor();
    // Every kind of control gets a value different from its start-up one, so the saved file has
    // something to prove for each.
    radio("RadioButton_reset")->click();
    check("CheckBox_const_add_20m")->click();
    combo("ComboBox_PWM")->setCurrentIndex(3);
    spin("CSpinEdit_st")->setValue(1234);
    combo("ComboBox_address_2")->setCurrentIndex(55);
    radio("RadioButton_send_on_connect")->click();
    save_as(path("settings.cfg"));
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();

    QFile file(path("settings.cfg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The file has 51 CRLF-terminated lines, each in the form KIND#name$field=value.
    EXPECT_EQ(text.count("\r\n"), 51);
    EXPECT_TRUE(text.contains("RAB#RadioButton_reset$C=true\r\n"));
    EXPECT_TRUE(text.contains("CMB#ComboBox_PWM$I=3\r\n"));

    // Everything is set back before loading, so each expectation below shows that the load
    // restored the value.
    radio("RadioButton_lock")->click();
    check("CheckBox_const_add_20m")->click();
    combo("ComboBox_PWM")->setCurrentIndex(0);
    spin("CSpinEdit_st")->setValue(1);
    combo("ComboBox_address_2")->setCurrentIndex(0);
    radio("RadioButton_no_action")->click();
    load(path("settings.cfg"));

    EXPECT_TRUE(radio("RadioButton_reset")->isChecked());
    EXPECT_FALSE(radio("RadioButton_lock")->isChecked());
    EXPECT_TRUE(check("CheckBox_const_add_20m")->isChecked());
    // After the load, CheckBox_alarm_add_20m is disabled while CheckBox_const_add_20m is checked.
    EXPECT_FALSE(check("CheckBox_alarm_add_20m")->isEnabled());
    EXPECT_EQ(combo("ComboBox_PWM")->currentIndex(), 3);
    EXPECT_TRUE(check("CheckBox_alarm_add_10m")->isChecked()); // the load's own rule
    EXPECT_EQ(spin("CSpinEdit_st")->value(), 1234);
    EXPECT_EQ(combo("ComboBox_address_2")->currentIndex(), 55);
    // RadioButton_send_on_connect is checked through the editor model rather than through a widget
    // lookup.
    EXPECT_TRUE(editor.checked("RadioButton_send_on_connect"));
    // After a successful load, Edit_file shows the loaded path.
    EXPECT_EQ(find<QLineEdit>("Edit_file")->text(), path("settings.cfg"));
    // The monitor runner exists again once the dialogs are done.
    EXPECT_NE(window->runner(), nullptr);

    // One save and one open request were made, both with the cfg filter and default suffix.
    // save_requests records the dialogs in call order: true for saving, false for opening.
    ASSERT_EQ(dialogs.file_requests.size(), 2u);
    for (const File_dialog_request& r : dialogs.file_requests) {
        EXPECT_EQ(r.filter, QStringLiteral("Pliki konfiguracyjne (*.cfg);;Wszystkie pliki (*.*)"));
        EXPECT_EQ(r.default_suffix, QStringLiteral("cfg"));
    }
    EXPECT_EQ(dialogs.save_requests, (std::vector<bool>{true, false}));
}

TEST_F(Main_window_files_test, the_caption_marks_a_change_after_loading_until_it_is_undone)
{
    save_as(path("a.cfg"));
    // Only loading ties a file to the editor, so saving leaves the title bare.
    EXPECT_EQ(window->windowTitle(), caption); // saving ties no file to the editor
    load(path("a.cfg"));
    EXPECT_EQ(window->windowTitle(), caption + " (a.cfg)");
    // Refreshing with no change made leaves the title without a mark.
    window->refresh_title();
    EXPECT_EQ(window->windowTitle(), caption + " (a.cfg)");

    check("CheckBox_blink")->click();
    window->refresh_title();
    EXPECT_EQ(window->windowTitle(), caption + " (a.cfg*)");
    // The mark follows whether the settings differ from the loaded file, not whether anything was
    // touched. Undoing the click removes it.
    check("CheckBox_blink")->click();
    window->refresh_title();
    EXPECT_EQ(window->windowTitle(), caption + " (a.cfg)");

    // The monitor refreshes the caption by itself.
    check("CheckBox_blink")->click();
    // Nothing calls refresh_title here, so the mark must appear while the window serves events.
    // serve_until gives up after 30 s.
    ASSERT_TRUE(serve_until([&] { return window->windowTitle() == caption + " (a.cfg*)"; }));
}

// Neither dialog has a queued answer. Both presses must leave the title, Edit_file and messages
// unchanged and the runner in place.
TEST_F(Main_window_files_test, a_cancelled_dialog_changes_nothing_and_the_monitor_comes_back)
{
    window->Button_openClick();
    window->Button_saveClick();
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_TRUE(find<QLineEdit>("Edit_file")->text().isEmpty());
    EXPECT_NE(window->runner(), nullptr);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Main_window_files_test, a_file_that_cannot_be_read_or_written_is_reported_and_the_monitor_restarted)
{
    // The report goes to the application data folder, which is a test folder under test mode. It
    // is removed first, so the final exists check shows that this test wrote it.
    const QString report_path =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/exception.txt");
    QFile::remove(report_path);
    save_as(path("good.cfg"));
    load(path("good.cfg"));
    const QString tied = window->windowTitle();

    // A missing file goes through the unexpected-error path. The user gets one message naming the
    // report file and the failed file, while the title and Edit_file keep good.cfg.
    load(path("missing.cfg"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(
        QStringLiteral("W aplikacji wystąpił nieoczekiwany wyjątek. Raport został zapisany w pliku %1. Komunikat błędu: ")
            .arg(report_path)));
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("missing.cfg")));
    EXPECT_EQ(window->windowTitle(), tied); // still tied to the file it had
    EXPECT_EQ(find<QLineEdit>("Edit_file")->text(), path("good.cfg"));
    EXPECT_NE(window->runner(), nullptr);

    // A path that cannot be created gives a message carrying the system's own error text, and the
    // runner comes back.
    save_as(QStringLiteral("/proc/kestrelwizard/cannot.cfg"));
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages[1].contains(QStringLiteral("/proc/kestrelwizard/cannot.cfg")));
    EXPECT_TRUE(dialogs.messages[1].contains(QStringLiteral("No such file or directory"))) << "the system's reason";
    EXPECT_NE(window->runner(), nullptr);
    EXPECT_TRUE(QFile::exists(report_path));
}

TEST_F(Main_window_files_test, what_cannot_be_a_settings_file_is_refused_at_once_and_changes_nothing)
{
    save_as(path("good.cfg"));
    load(path("good.cfg"));
    const QString tied = window->windowTitle();
    ASSERT_EQ(::mkfifo(path("pipe.cfg").toLocal8Bit().constData(), 0600), 0); // no writer ever comes
    QFile huge(path("huge.cfg"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // 50000 lines of 23 bytes make 1150000 bytes, over the 1 MB limit. A file of that size must be
    // refused for its size, not read.
    for (int i = 0; i < 50000; ++i)
        huge.write("SPE#CSpinEdit_hc$V=42\r\n");
    huge.close();
    // Every line of huge.cfg sets CSpinEdit_hc to 42, so a value of 7 afterwards shows that
    // nothing from it was applied.
    spin("CSpinEdit_hc")->setValue(7);

    // /dev/zero, the FIFO and the folder are refused for their kind, and the large file for its
    // size. The FIFO has no writer, so reading it would block.
    const struct {
        QString file;
        const char* reason;
    } cases[] = {
        {QStringLiteral("/dev/zero"), "to nie jest zwykły plik (folder, urządzenie lub potok)."},
        {path("pipe.cfg"), "to nie jest zwykły plik (folder, urządzenie lub potok)."},
        {files.path(), "to nie jest zwykły plik (folder, urządzenie lub potok)."},
        {path("huge.cfg"), "jest większy niż 1 MB."},
    };
    for (const auto& c : cases) {
        // Messages are cleared for each case, so each refused file must add exactly one.
        dialogs.messages.clear();
        load(c.file);
        ASSERT_EQ(dialogs.messages.size(), 1) << c.file.toStdString();
        EXPECT_EQ(dialogs.messages[0],
                  QStringLiteral("Plik %1 nie jest plikiem konfiguracyjnym: ").arg(c.file) + QString::fromUtf8(c.reason));
        EXPECT_EQ(window->windowTitle(), tied) << c.file.toStdString();
        EXPECT_EQ(find<QLineEdit>("Edit_file")->text(), path("good.cfg"));
        EXPECT_EQ(spin("CSpinEdit_hc")->value(), 7) << c.file.toStdString();
        EXPECT_NE(window->runner(), nullptr);
    }
}

TEST_F(Main_window_files_test, a_file_that_cannot_be_read_keeps_the_modified_mark_of_the_file_it_had)
{
    save_as(path("good.cfg"));
    load(path("good.cfg"));
    window->refresh_title();
    check("CheckBox_blink")->click();
    window->refresh_title();
    ASSERT_EQ(window->windowTitle(), caption + " (good.cfg*)");

    // A failed load keeps the previous file's baseline as well as its name. The mark stays, and
    // undoing the click against good.cfg removes it.
    load(path("missing.cfg"));
    window->refresh_title();
    EXPECT_EQ(window->windowTitle(), caption + " (good.cfg*)");
    check("CheckBox_blink")->click();
    window->refresh_title();
    EXPECT_EQ(window->windowTitle(), caption + " (good.cfg)");
}

TEST_F(Main_window_files_test, loading_applies_lines_in_file_order_and_skips_the_rest)
{
    QFile file(path("partial.cfg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The lines set the alarm box, then the const box, whose rule unchecks and disables the alarm
    // box again. Upper-case TRUE, the SPE kind on a check box and the non-numeric index are the
    // lines the test name calls the rest.
    file.write("CKB#CheckBox_alarm_add_10m$C=true\r\n"
               "CKB#CheckBox_const_add_10m$C=true\r\n"
               "CKB#CheckBox_blink$C=TRUE\r\n"
               "SPE#CheckBox_lpm$V=1\r\n"
               "CMB#ComboBox_mode$I=x\r\n");
    file.close();
    // Set through the editor model, so the load must overwrite state that no widget click
    // produced.
    window->editor().set_checked("CheckBox_blink", true);
    window->editor().set_item_index("ComboBox_mode", 2);
    spin("CSpinEdit_hc")->setValue(9);
    load(path("partial.cfg"));
    EXPECT_TRUE(check("CheckBox_const_add_10m")->isChecked());
    EXPECT_FALSE(check("CheckBox_alarm_add_10m")->isChecked());
    EXPECT_FALSE(check("CheckBox_alarm_add_10m")->isEnabled());
    // CheckBox_blink ends unchecked and ComboBox_mode at index 0, though both were set otherwise
    // before loading. CSpinEdit_hc, absent from the file, keeps 9, and no message is shown.
    EXPECT_FALSE(check("CheckBox_blink")->isChecked());
    EXPECT_FALSE(check("CheckBox_lpm")->isChecked());
    EXPECT_EQ(combo("ComboBox_mode")->currentIndex(), 0);
    EXPECT_EQ(spin("CSpinEdit_hc")->value(), 9);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

} // namespace
} // namespace kw::test
