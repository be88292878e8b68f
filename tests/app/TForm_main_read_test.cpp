// The read command: a simulated detector decoded into every page, with its
// temperatures and dirt level, and each failure reported with its text.
#include "TForm_main_fixture.hpp"
#include "sim/Detector_factory.hpp"

#include <QStackedWidget>

namespace kw::test {
namespace {

namespace factory = detector_factory;

// The no-dongle message is matched with startsWith, so the dialog may carry more text after this
// one. The trailing space is part of the expected prefix.
const QString dongle_missing = QStringLiteral(
    "Nie odnaleziono dongla USB. Podłącz dongle KRV58 do portu USB w komputerze. Jeśli dongle jest podłączony to "
    "upewnij się że jest poprawnie widoczny w menadżerze urządzeń (USB HID). ");
const QString detector_missing = QStringLiteral(
    "Nie udało się skomunikować z czujką. Upewnij się że czujka jest poprawnie podłączona i zasilona.");

// Decodes one configured detector, then checks that the advanced, configuration and address pages
// all show it. It also checks that the command restores the buttons, the progress bar and the
// monitor.
TEST_F(Main_window_test, a_read_shows_the_detector_on_all_three_pages)
{
    Detector_setup detector;
    // Relay NC and operating, resettable alarm, WZ NC, +10 mA constant current,
    // profile 2 (SP 150), rate-of-rise inhibit, mode K, addresses 12 and 34.
    detector.words[0x1040] = seg_c_words(0x001F, 12, 34, 0x2000 | 0x0002 | 0x0008, 11, 52, 150, 7, 0x0001, 99);
    open(healthy_scene(detector));
    read();

    // Checked first, so that a failing read prints every dialog text it raised.
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    EXPECT_TRUE(check("CheckBox_relay")->isChecked());
    EXPECT_TRUE(radio("RadioButton_NC")->isChecked());
    EXPECT_FALSE(radio("RadioButton_NO")->isChecked());
    EXPECT_TRUE(radio("RadioButton_reset")->isChecked());
    EXPECT_TRUE(radio("RadioButton_WZ_NC")->isChecked());
    EXPECT_TRUE(check("CheckBox_const_add_10m")->isChecked());
    // With the constant +10 mA box checked, the alarm +10 mA box is expected to be disabled.
    EXPECT_FALSE(check("CheckBox_alarm_add_10m")->isEnabled());
    EXPECT_EQ(combo("ComboBox_smoke_profile")->currentIndex(), 2);
    EXPECT_EQ(combo("ComboBox_PWM")->currentIndex(), 0);
    EXPECT_TRUE(check("CheckBox_inhibit_dynamic_temp")->isChecked());
    EXPECT_EQ(combo("ComboBox_mode")->currentIndex(), 2);
    EXPECT_EQ(combo("ComboBox_address_1")->currentIndex(), 12);
    EXPECT_EQ(combo("ComboBox_address_2")->currentIndex(), 34);
    EXPECT_EQ(spin("CSpinEdit_rop_ans")->value(), 11);
    EXPECT_EQ(spin("CSpinEdit_rop_alm")->value(), 52);
    EXPECT_EQ(spin("CSpinEdit_hc")->value(), 7);
    EXPECT_EQ(spin("CSpinEdit_st")->value(), 99);
    EXPECT_EQ(find<QLineEdit>("Edit_code2")->text(), QStringLiteral("0x1234"));
    EXPECT_EQ(find<QLineEdit>("Edit_code3")->text(), QStringLiteral("0x0001"));
    // The configuration page follows, and is now enabled.
    EXPECT_TRUE(check("CheckBox_relay2")->isEnabled());
    EXPECT_TRUE(check("CheckBox_relay2")->isChecked());
    EXPECT_TRUE(radio("RadioButton_NC2")->isChecked());
    EXPECT_EQ(combo("ComboBox_smoke_profile2")->currentIndex(), 2);
    EXPECT_EQ(combo("ComboBox_address_1_2")->currentIndex(), 12);
    // The address page shows the two addresses.
    EXPECT_EQ(combo("ComboBox_address_1_3")->currentIndex(), 12);
    EXPECT_EQ(combo("ComboBox_address_2_3")->currentIndex(), 34);
    // The command closed: buttons back, monitor restarted.
    EXPECT_TRUE(find<QPushButton>("Button_read_krv58")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("Button_write_krv58")->isEnabled());
    // A finished command leaves the bar at zero and the progress label at "...".
    EXPECT_EQ(find<QProgressBar>("ProgressBar")->value(), 0);
    EXPECT_EQ(label("Label_progress"), QStringLiteral("..."));
    EXPECT_NE(window->runner(), nullptr);
}

TEST_F(Main_window_test, a_read_waits_100_ms_before_asking_the_detector_and_twice_while_closing)
{
    open();
    // The monitor is stopped and the clock's record cleared, so only the read's own waits are
    // counted.
    window->stop_runner();
    clock.clear_waits();
    read();
    const auto waits = clock.waits();
    // Exactly three 100 ms waits are expected: one before the first request and two during the
    // close, as the test name says.
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 100u), 3);
}

TEST_F(Main_window_test, temperatures_are_shown_and_checked)
{
    struct Case {
        std::array<std::uint16_t, 2> raw;
        bool ignore;
        QString t1, t2;
        bool warned;
        bool red;
    };
    // Raw 400 is 25.6 °C, 402 is 25.8 °C, 600 is 42.0 °C.
    const Case cases[] = {
        {{400, 402}, false, "T1 = 25.6°C", "T2 = 25.8°C", false, false},
        {{400, 600}, false, "T1 = 25.6°C", "T2 = 42.0°C", true, true},
        {{400, 600}, true, "T1 = 25.6°C", "T2 = 42.0°C", false, false},
        {{0, 0}, false, "T1 = -87.3°C", "T2 = -87.3°C", true, true},
    };
    // Each case builds a fresh window and clears the dialogs, so a warning from an earlier case
    // cannot satisfy a later one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t2.toStdString() + (c.ignore ? " ignored" : ""));
        window.reset();
        dialogs.messages.clear();
        Detector_setup detector;
        detector.temperatures = c.raw;
        open(healthy_scene(detector));
        // The ignore box is set after the window opens and before the read, which is when the
        // temperature check applies it.
        window->editor().set_checked("CheckBox_ignore_temperature", c.ignore);
        read();
        EXPECT_EQ(label("Label_T1"), c.t1);
        EXPECT_EQ(label("Label_T2"), c.t2);
        EXPECT_EQ(dialogs.messages.contains(
                      QStringLiteral("Błędny odczyt temperatury! Może to oznaczać uszkodzenie termistorów w czujce!")),
                  c.warned);
        // In the warned cases the T2 text is expected to be painted red; it should not be red when
        // the warning is ignored.
        const QColor colour = find<QLabel>("Label_T2")->palette().color(QPalette::WindowText);
        EXPECT_EQ(colour == QColor(Qt::red), c.red);
    }
}

TEST_F(Main_window_test, the_dirt_bars_show_the_reading_between_U0_and_UR_when_asked)
{
    Detector_setup detector;
    detector.dust = 350; // U0 100, URC 600: (35000 - 10000) / 500 + 1
    open(healthy_scene(detector));
    read();
    // Without CheckBox_read_dust the read leaves the dirt bar at zero.
    EXPECT_EQ(find<QProgressBar>("ProgressBar_dirt")->value(), 0);
    window->editor().set_checked("CheckBox_read_dust", true);
    read();
    // Once the box is checked, a second read fills both the configuration and the advanced dirt
    // bars.
    EXPECT_EQ(find<QProgressBar>("ProgressBar_dirt")->value(), 51);
    EXPECT_EQ(find<QProgressBar>("ProgressBar_dirt2")->value(), 51);
}

// Each case sets address 42 before the read. A failed read must keep that value, report exactly
// one message, leave the configuration page disabled and still restart the monitor.
TEST_F(Main_window_test, read_failures_are_reported_and_the_editor_keeps_its_values)
{
    struct Case {
        const char* what;
        Scene scene;
        QString message_start;
    };
    Scene no_dongle = healthy_scene();
    no_dongle.dongle->present = false;
    Scene no_detector = healthy_scene();
    // The dongle answers but has no detector behind it.
    no_detector.dongle->detector.reset();
    Detector_setup erased;
    // A detector with an erased memory base fails the CRC check on its configuration.
    erased.base = Detector_memory_base::erased;
    const Case cases[] = {
        {"no dongle", no_dongle, dongle_missing},
        {"no detector", no_detector, detector_missing},
        {"erased memory", healthy_scene(erased), QStringLiteral("Błąd CRC w konfiguracji! ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.reset();
        dialogs.messages.clear();
        open(c.scene);
        window->editor().set_item_index("ComboBox_address_1", 42);
        read();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].startsWith(c.message_start)) << dialogs.messages[0].toStdString();
        EXPECT_EQ(combo("ComboBox_address_1")->currentIndex(), 42);
        EXPECT_FALSE(check("CheckBox_optic2")->isEnabled());
        EXPECT_TRUE(find<QPushButton>("Button_read_krv58")->isEnabled());
        EXPECT_NE(window->runner(), nullptr);
    }
}

TEST_F(Main_window_test, the_exchange_address_and_cmpl_reach_the_dongle_accessor)
{
    struct Case {
        int comm_item;
        bool auto_cmpl;
        int cmpl_box;
        Accessor_use expected;
    };
    // The second value follows the comm item when it is a small valid item. Item 100 and no
    // selection both expect 255. The first value takes the CL box only when auto cmpl is off;
    // otherwise -1 is expected.
    const Case cases[] = {
        {100, true, 5, {-1, 255}},
        {7, true, 5, {-1, 7}},
        {1, false, 5, {5, 1}},
        {-1, false, 31, {31, 255}},
    };
    for (const Case& c : cases) {
        // The three inputs name the case, since a case has no title of its own.
        SCOPED_TRACE(testing::Message() << c.comm_item << " " << c.auto_cmpl << " " << c.cmpl_box);
        window.reset();
        ui_uses.clear();
        open();
        Editor_model& editor = window->editor();
        editor.set_item_index("ComboBox_comm_adr", c.comm_item);
        editor.set_checked("CheckBox_auto_cmpl", c.auto_cmpl);
        spin("CSpinEdit_CL")->setValue(c.cmpl_box);
        read();
        // One read makes exactly one dongle accessor, whose recorded settings are compared.
        ASSERT_EQ(ui_uses.size(), 1u);
        EXPECT_EQ(ui_uses[0].cmpl, c.expected.cmpl);
        EXPECT_EQ(ui_uses[0].address, c.expected.address);
    }
}

TEST_F(Main_window_test, the_cmpl_box_sets_the_dongle_roads_cmpl_while_enabled)
{
    open();
    // The first click turns auto cmpl off, which enables the CL box. The second click turns it
    // back on.
    check("CheckBox_auto_cmpl")->click();
    EXPECT_TRUE(spin("CSpinEdit_CL")->isEnabled());
    spin("CSpinEdit_CL")->setValue(9);
    // The spin box value reaches the dongle road's cmpl at once, without any read.
    EXPECT_EQ(context.cmpl().setting(), 9);
    check("CheckBox_auto_cmpl")->click();
    EXPECT_FALSE(spin("CSpinEdit_CL")->isEnabled());
    // With auto cmpl on again, the setting returns to Cmpl::automatic rather than keeping 9.
    EXPECT_EQ(context.cmpl().setting(), Cmpl::automatic);
}

} // namespace
} // namespace kw::test
