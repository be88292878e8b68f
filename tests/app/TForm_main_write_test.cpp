// The write command: the page shown decides what is merged into the configuration
// read from the detector before it is written back.
#include "TForm_main_fixture.hpp"
#include "config/Cfg_file.hpp"
#include "config/Config_changes.hpp"
#include "sim/Detector_factory.hpp"

#include <QFile>

namespace kw::test {
namespace {

namespace factory = detector_factory;

// Word addresses of the detector's configuration block that the checks read back. They are two
// apart, in the order seg_c_words takes its arguments: F3, A1, A2, F4, two words not checked here,
// SP, HC, then F5 at 0x1050 and ST. So HC, the eighth argument, lands at 0x1040 + 2·7 = 0x104E.
constexpr std::uint16_t F3_address = 0x1040, A1_address = 0x1042, A2_address = 0x1044, F4_address = 0x1046,
                        SP_address = 0x104C, HC_address = 0x104E;

// A write from the configuration page merges only that page's controls into the words just read,
// so settings the page does not show must come back unchanged.
TEST_F(Main_window_test, the_configuration_page_changes_only_what_it_shows_and_reads_back)
{
    Detector_setup detector;
    // HC 17 and F5 0x0004 are settings the configuration page does not show, so the checks below
    // can tell values kept from the read apart from values the write produced.
    detector.words[0x1040] = seg_c_words(factory::F3, 1, 2, factory::F4, 10, 50, 100, 17, 0x0004, 10);
    open_settled(healthy_scene(detector));
    window->show_page(Editor_page::configuration);
    // The read has to come first: it supplies the words that the page's changes are laid over
    // before the write.
    read();
    // The technician picks profile 2, lets the relay operate, in NC mode.
    combo("ComboBox_smoke_profile2")->setCurrentIndex(2);
    check("CheckBox_relay2")->click();
    radio("RadioButton_NC2")->click();
    write();
    // Streaming every dialog text into the failure means a write that reported a problem shows
    // what it said.
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();

    EXPECT_EQ(word(SP_address), 150);
    EXPECT_EQ(word(F3_address), factory::F3 | 0x0018); // relay bit 3 and NC bit 4 added
    EXPECT_EQ(word(F4_address), factory::F4);
    EXPECT_EQ(word(HC_address), 17);     // not on the page: kept as read
    EXPECT_EQ(word(0x1050), 0x0004);     // F5 likewise
    // A successful write is expected to leave the backup erased; the failed-write test expects the
    // opposite.
    EXPECT_TRUE(devices.detector->backup_erased());

    // Read back on the advanced page: the change is there.
    window->editor().set_item_index("ComboBox_smoke_profile", 0);
    window->show_page(Editor_page::advanced);
    window->editor().set_checked("RadioButton_no_action", true); // the write must not run by itself
    // Reading on the advanced page shows that its profile, NC and relay controls carry the same
    // bits the configuration page wrote, and that HC is still 17.
    read();
    EXPECT_EQ(combo("ComboBox_smoke_profile")->currentIndex(), 2);
    EXPECT_TRUE(radio("RadioButton_NC")->isChecked());
    EXPECT_TRUE(check("CheckBox_relay")->isChecked());
    EXPECT_EQ(spin("CSpinEdit_hc")->value(), 17);
}

TEST_F(Main_window_test, the_address_page_writes_the_two_addresses_and_nothing_else)
{
    Detector_setup detector;
    // F3 is seeded with bit 0x0020 clear, so the final check proves the address write sends F3
    // exactly as read and does not set that bit.
    const std::uint16_t F3 = factory::F3 & ~0x0020; // the WEL bit of the primary address clear
    detector.words[0x1040] = seg_c_words(F3, 1, 2, factory::F4, 10, 50, 100, 3, 0, 10);
    open(healthy_scene(detector));
    read();
    // Index 7 and index 8 are expected as the raw A1 and A2 values 7 and 8.
    combo("ComboBox_address_1_3")->setCurrentIndex(7);
    combo("ComboBox_address_2_3")->setCurrentIndex(8);
    // The address page copies its addresses to the advanced page as they change.
    EXPECT_EQ(combo("ComboBox_address_1")->currentIndex(), 7);
    write();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    EXPECT_EQ(word(A1_address), 7);
    EXPECT_EQ(word(A2_address), 8);
    EXPECT_EQ(word(F3_address), F3);
}

TEST_F(Main_window_test, the_advanced_page_writes_every_setting_it_shows)
{
    // No detector setup is given, so the default healthy scene supplies the words read.
    open_settled();
    window->show_page(Editor_page::advanced);
    read();
    Editor_model& editor = window->editor();
    // Mode index 1 is expected to leave only 0x1000 within mask 0x3800 (bits 11 to 13) of F4, so
    // any other mode bit still set would fail the last check.
    editor.set_item_index("ComboBox_mode", 1);
    // A value of 250 must reach HC unchanged.
    editor.set_value("CSpinEdit_hc", 250);
    editor.set_item_index("ComboBox_address_1", 33);
    write();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    EXPECT_EQ(word(HC_address), 250);
    EXPECT_EQ(word(A1_address), 33);
    EXPECT_EQ(word(F4_address) & 0x3800, 0x1000); // mode W alone
}

TEST_F(Main_window_test, write_failures_show_the_procedures_text)
{
    struct Case {
        const char* what;
        Scene scene;
        QString message;
    };
    // Each scene breaks one stage: the dongle is missing, the flash accepts no writes so
    // verification fails, or the memory starts erased so the read before the write fails its CRC.
    Scene no_dongle = healthy_scene();
    no_dongle.dongle->present = false;
    Detector_setup stubborn;
    stubborn.faults.ignore_writes = true;
    Detector_setup erased;
    erased.base = Detector_memory_base::erased;
    const Case cases[] = {
        {"no dongle", no_dongle,
         QStringLiteral("Nie odnaleziono dongla USB. Podłącz dongle KRV58 do portu USB w komputerze. Jeśli dongle "
                        "jest podłączony to upewnij się że jest poprawnie widoczny w menadżerze urządzeń (USB HID). ")},
        {"flash ignores writes", healthy_scene(stubborn),
         QStringLiteral("Błąd zapisu pamięci (weryfikacja nie powiodła się)")},
        {"read fails the CRC", healthy_scene(erased), QStringLiteral("Błąd CRC w konfiguracji! ")},
    };
    // Each case reopens the window with its own scene and clears the dialogs, so no message or
    // state carries over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        open_settled(c.scene);
        window->show_page(Editor_page::advanced);
        // A complete file built from a default editor names every setting. Without it the write
        // would be refused as unread, as the next test shows, before the device fault could show.
        read_cfg_text(window->editor(), write_cfg_text(Editor_model{})); // a whole file: every setting named
        write();
        // Exactly one dialog per failure. The check is on its start only, because the text may go
        // on after the heading.
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].startsWith(c.message)) << dialogs.messages[0].toStdString();
        // After a failure the write button is enabled again and the runner still exists, so
        // another write can be tried.
        EXPECT_TRUE(find<QPushButton>("Button_write_krv58")->isEnabled());
        EXPECT_NE(window->runner(), nullptr);
    }
    // A read that fails its CRC writes nothing.
    EXPECT_EQ(devices.detector->erase_count(0x1040), 0u);
}

// Nothing but what came from a detector or from the user reaches a detector: a page
// still showing start-up placeholders is not written, and nothing at all is sent.
TEST_F(Main_window_test, a_page_never_read_or_loaded_is_not_written)
{
    QTemporaryDir files;
    // A file naming only HC. It is refused before any read and applied after one.
    const QString hc_only = files.filePath(QStringLiteral("hc.cfg"));
    {
        // The inner block closes the file, so its line is on disk before Button_openClick loads
        // it.
        QFile f(hc_only);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One line in the cfg format: the control's type, its name and its value.
        f.write("SPE#CSpinEdit_hc$V=42\r\n");
    }
    struct Case {
        const char* what;
        Editor_page page;
        std::function<void()> before;
        QStringList named;     // in the message
        QStringList not_named; // not in it
    };
    // Each case lists the settings the refusal must name as missing. not_named holds the ones the
    // file or the user supplied, which must drop out of the list.
    const Case cases[] = {
        {"configuration page before any read", Editor_page::configuration, [] {},
         {"1. Optyczna (wykrywanie dymu)", "4. Termiczna (wykrywanie wzrostu temperatury)", "7. Adres podstawowy",
          "8. Adres dodatkowy"},
         {}},
        {"advanced page never read nor loaded", Editor_page::advanced, [] {},
         {"1. Optyczna (wykrywanie dymu - sensor aktywny)", "21. Adres podstawowy", "26. HC"},
         {}},
        {"advanced page with a file naming one setting", Editor_page::advanced,
         [&] {
             // Queues the path as the answer to the open-file dialog, so Button_openClick loads
             // hc_only without user input.
             dialogs.file_answers.push_back(hc_only);
             window->Button_openClick();
         },
         {"4. Termiczna (wykrywanie wzrostu i przekroczenia temperatury - sensor aktywny)", "22. Adres dodatkowy"},
         {"26. HC"}},
        {"address page with one address chosen", Editor_page::address,
         [&] { combo("ComboBox_address_1_3")->setCurrentIndex(7); }, {"2. Adres ROP"}, {"1. Adres czujki"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        ui_uses.clear();
        open(healthy_scene(), {}, false);
        window->show_page(c.page);
        // The case's own action runs after the page is shown and before the write.
        c.before();
        write();
        // The refusal is a single message whose heading says the configuration was not sent.
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QString& message = dialogs.messages[0];
        EXPECT_TRUE(message.startsWith(QStringLiteral("Nie wysłano konfiguracji do czujki."))) << message.toStdString();
        // Each name must match a whole list line, "\n- name\n". This keeps "1. Optyczna
        // (wykrywanie dymu)" from matching inside a longer label that starts the same way.
        for (const QString& name : c.named)
            EXPECT_TRUE(message.contains(QStringLiteral("\n- ") + name + QLatin1Char('\n'))) << name.toStdString();
        for (const QString& name : c.not_named)
            EXPECT_FALSE(message.contains(name)) << name.toStdString();
        // ui_uses was cleared for this case, so it staying empty shows the write never reached a
        // device.
        EXPECT_TRUE(ui_uses.empty()) << "the command opened no road";
        EXPECT_EQ(devices.detector->erase_count(0x1040), 0u);
        // F3 still holding its factory value confirms that nothing was written.
        EXPECT_EQ(word(F3_address), factory::F3);
        EXPECT_TRUE(find<QPushButton>("Button_write_krv58")->isEnabled());
    }

    // The same one-line file after a read: applied over the values read and written.
    dialogs.messages.clear();
    Detector_setup detector;
    // A1 11, A2 12, SP 150 and F5 0x0004 are seeded so that each check after the write proves that
    // word was kept from the read.
    detector.words[0x1040] = seg_c_words(factory::F3, 11, 12, factory::F4, 10, 50, 150, 3, 0x0004, 10);
    open(healthy_scene(detector));
    window->show_page(Editor_page::advanced);
    // As on the configuration-page read-back, no_action is chosen so that the read does not start
    // a write by itself.
    window->editor().set_checked("RadioButton_no_action", true);
    read();
    dialogs.file_answers.push_back(hc_only);
    // Loaded after the read, the same one-line file now changes only HC over the values read, and
    // the write goes ahead.
    window->Button_openClick();
    write();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    EXPECT_EQ(word(HC_address), 42);
    EXPECT_EQ(word(F3_address), factory::F3);
    EXPECT_EQ(word(A1_address), 11);
    EXPECT_EQ(word(A2_address), 12);
    EXPECT_EQ(word(SP_address), 150);
    EXPECT_EQ(word(0x1050), 0x0004);
}

// "Ignoruj CRC" is about reading: a write that did not stick is reported, with the
// file that keeps the memory as it was before the write.
TEST_F(Main_window_test, a_write_that_did_not_stick_is_reported_with_its_copy_also_when_crc_is_ignored)
{
    Detector_setup stubborn;
    stubborn.faults.ignore_writes = true;
    open(healthy_scene(stubborn));
    window->show_page(Editor_page::advanced);
    // Ignoring writes does not affect reading, so the read must finish with no message.
    read();
    ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    // The box is ticked after the read, so it can only bear on the write.
    check("CheckBox_ignore_crc")->setChecked(true);
    // A change is needed; with none, the write reports that nothing changed and sends nothing.
    window->editor().set_value("CSpinEdit_hc", 42);
    write();
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString message = dialogs.messages[0];
    // The message is the verification error, then the path of the copy taken before the write: a
    // file under images_dir whose name starts with krv58-.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Błąd zapisu pamięci (weryfikacja nie powiodła się)\n"
                                                  "Zawartość pamięci czujki sprzed zapisu zachowano w pliku: ") +
                                   images_dir.path() + QStringLiteral("/krv58-")))
        << message.toStdString();
    // The text after the last ": " is the file's path.
    const QString file = message.section(QStringLiteral(": "), -1);
    EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    // Unlike a successful write, the backup is left in place when verification failed.
    EXPECT_FALSE(devices.detector->backup_erased());
}

// The technician sees what the write changes before anything is sent, and can say no.
TEST_F(Main_window_test, a_write_shows_its_changes_first_and_writes_nothing_when_refused)
{
    open_settled();
    window->show_page(Editor_page::advanced);
    read();
    window->editor().set_value("CSpinEdit_hc", 42);
    // The queued false answers the confirmation question with no, so nothing may be erased.
    dialogs.answers = {false};
    write();
    ASSERT_EQ(dialogs.questions.size(), 1);
    const QString question = dialogs.questions[0];
    EXPECT_TRUE(question.startsWith(QString::fromUtf8(change_text::heading))) << question.toStdString();
    // The change list shows HC going from 3, the value the default scene holds as read, to 42.
    EXPECT_TRUE(question.contains(QString::fromUtf8("\n- HC: 3 → 42\n"))) << question.toStdString();
    EXPECT_EQ(devices.detector->erase_count(0x1040), 0u);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    ASSERT_EQ(history.visits.size(), 1u) << "the read alone: a write refused was never attempted";

    dialogs.questions.clear();
    // With the answer queue used up, the question is asked once more and the write is expected to
    // go through.
    write();
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(word(HC_address), 42);
    ASSERT_EQ(history.visits.size(), 2u);
    // Visits are recorded in order: the read first, then this write.
    const Visit& written = history.visits[1];
    EXPECT_EQ(written.kind, "write");
    EXPECT_TRUE(written.ok);
    EXPECT_EQ(written.road, "dongle");
    EXPECT_FALSE(written.image.empty());
    // image is the memory before the write and image_after the memory after it, which must contain
    // the new HC value 42.
    EXPECT_NE(written.image_after.find("42"), std::string::npos);
}

TEST_F(Main_window_test, a_write_that_changes_nothing_says_so_and_sends_nothing)
{
    open_settled();
    window->show_page(Editor_page::advanced);
    read();
    // Writing right after a read, with nothing edited, must skip the question and only report that
    // nothing changed.
    write();
    EXPECT_TRUE(dialogs.questions.isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0], QString::fromUtf8(change_text::nothing));
    EXPECT_EQ(devices.detector->erase_count(0x1040), 0u);
    ASSERT_EQ(history.visits.size(), 1u);
    const Visit& read_visit = history.visits[0];
    EXPECT_EQ(read_visit.kind, "read");
    EXPECT_TRUE(read_visit.ok);
    // The read visit records the detector's identity code, its name and the T1 flag.
    EXPECT_EQ(read_visit.code(), "0x3e1234");
    EXPECT_FALSE(read_visit.detector().empty());
    EXPECT_TRUE(read_visit.T1);

    // "Historia..." opens the history of the detector just read.
    std::vector<std::string> shown;
    // Replaces the history window with a recorder of the detector it is asked to show.
    window->set_history_window([&](const std::string& detector) { shown.push_back(detector); });
    find<QPushButton>("Button_history")->click();
    EXPECT_EQ(shown, std::vector<std::string>{read_visit.detector()});
}

} // namespace
} // namespace kw::test
