// The connection monitor on the main window: blinking lamps, the on-connect actions
// when a detector is plugged in, and the buttons that stop and restart it.
#include "TForm_main_fixture.hpp"
#include "config/Cfg_file.hpp"
#include "panel/Panel_access_provider.hpp"
#include "sim/direct/Sim_direct_bootloader.hpp"

#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QWheelEvent>
#include <set>

namespace kw::test {
namespace {

struct Colour_order {
    bool operator()(const QColor& a, const QColor& b) const { return a.rgba() < b.rgba(); }
};
using Colours = std::set<QColor, Colour_order>;

class Main_window_monitor_test : public Main_window_test {
protected:
    // Serves the monitor and notes every colour the lamp shows meanwhile.
    Colours colours_seen(const char* lamp_name, int passes)
    {
        Colours seen;
        const std::int64_t until = clock.now_us() + std::int64_t(passes) * 520'000;
        serve_until([&] {
            seen.insert(lamp(lamp_name)->brush_colour());
            return clock.now_us() >= until;
        });
        return seen;
    }
    void unplug_detector() { devices.detector->set_plugged(false); }
    // The window shown with its detector already out. Pulling it out after the show
    // races the monitor's first pass, which may still find it and greet it once the
    // test has moved on: the greeting's command then meets an empty socket.
    void open_unplugged(const Scene& scene = healthy_scene())
    {
        open(scene, {}, false);
        unplug_detector();
        window->show();
    }
    void plug_detector() { devices.detector->set_plugged(true); }
};

TEST_F(Main_window_monitor_test, the_lamps_blink_and_the_labels_tell_the_state)
{
    open();
    EXPECT_EQ(colours_seen("Shape_dongle", 4), (Colours{lamp_colour::grey, lamp_colour::bright_green, lamp_colour::green}));
    EXPECT_EQ(label("Label_dev_state"), QStringLiteral("DONGLE KRV58 PODŁĄCZONY"));
    EXPECT_EQ(label("Label_osd_info"), QStringLiteral("CZUJKA KRV58 PODŁĄCZONA"));
    EXPECT_EQ(find<QLineEdit>("Edit_code")->text(), QStringLiteral("0x3e1234"));

    unplug_detector();
    ASSERT_TRUE(serve_until([&] { return label("Label_osd_info") == QStringLiteral("CZUJKA KRV58 NIE PODŁĄCZONA"); }));
    EXPECT_EQ(colours_seen("Shape_osd", 3), (Colours{lamp_colour::red}));

    devices.dongle->set_present(false);
    ASSERT_TRUE(serve_until([&] { return label("Label_dev_state") == QStringLiteral("DONGLE KRV58 NIE PODŁĄCZONY"); }));
    EXPECT_EQ(colours_seen("Shape_dongle", 3), (Colours{lamp_colour::red, lamp_colour::dark_red}));
    EXPECT_EQ(colours_seen("Shape_osd", 2), (Colours{lamp_colour::grey}));

    window->stop_runner();
    EXPECT_EQ(lamp("Shape_dongle")->pen_colour(), lamp_colour::grey);
    EXPECT_EQ(lamp("Shape_osd")->brush_colour(), lamp_colour::grey);
}

TEST_F(Main_window_monitor_test, a_detector_plugged_in_on_the_configuration_page_is_read_once)
{
    Detector_setup detector;
    detector.words[0x1040] = seg_c_words(0x4E21, 23, 2, 0x0A00, 10, 50, 100, 3, 0, 10);
    open_unplugged(healthy_scene(detector));
    window->show_page(Editor_page::configuration);
    ASSERT_TRUE(serve_passes(2));
    QSignalSpy finished(window.get(), &TForm_main::command_finished);
    plug_detector();
    ASSERT_TRUE(serve_until([&] { return finished.count() == 1; }));
    EXPECT_TRUE(check("CheckBox_optic2")->isEnabled());
    EXPECT_EQ(combo("ComboBox_address_1_2")->currentIndex(), 23);
    EXPECT_NE(window->runner(), nullptr);
    ASSERT_TRUE(serve_passes(4));
    EXPECT_EQ(finished.count(), 1); // the same detector is not read again
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
}

TEST_F(Main_window_monitor_test, the_on_connect_choice_of_the_advanced_page_decides_the_command)
{
    struct Case {
        const char* choice;
        bool reads, writes;
    };
    const Case cases[] = {
        {"RadioButton_read_on_connect", true, false},
        {"RadioButton_send_on_connect", false, true},
        {"RadioButton_no_action", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        open_unplugged();
        // Only now: the last case's monitor, running until open() ended it, would
        // have seen its detector again after an earlier clear.
        context.detector_flags().clear();
        window->show_page(Editor_page::advanced);
        // The settings to send: a whole file, then the address edited.
        read_cfg_text(window->editor(), write_cfg_text(Editor_model{}));
        window->editor().set_item_index("ComboBox_address_1", 9);
        window->editor().set_checked(c.choice, true);
        ASSERT_TRUE(serve_passes(2));
        QSignalSpy finished(window.get(), &TForm_main::command_finished);
        plug_detector();
        ASSERT_TRUE(serve_passes(5));
        EXPECT_EQ(finished.count(), c.reads || c.writes ? 1 : 0);
        EXPECT_EQ(devices.detector->erase_count(0x1040) > 0, c.writes);
        EXPECT_EQ(devices.detector->word(0x1042) == 9, c.writes);
    }
}

TEST_F(Main_window_monitor_test, sending_on_connect_with_nothing_read_or_loaded_is_refused_and_monitoring_goes_on)
{
    open_unplugged();
    window->show_page(Editor_page::advanced);
    window->editor().set_checked("RadioButton_send_on_connect", true);
    ASSERT_TRUE(serve_passes(2));
    QSignalSpy finished(window.get(), &TForm_main::command_finished);
    plug_detector();
    ASSERT_TRUE(serve_until([&] { return finished.count() == 1; }));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Nie wysłano konfiguracji do czujki.")));
    EXPECT_EQ(devices.detector->erase_count(0x1040), 0u);
    ASSERT_NE(window->runner(), nullptr);
    EXPECT_TRUE(serve_passes(2)) << "the monitor runs again";
}

TEST_F(Main_window_monitor_test, the_address_page_only_moves_the_address_on_connect)
{
    open_unplugged();
    Editor_model& editor = window->editor();
    editor.set_checked("CheckBox_address_increment", true);
    editor.set_item_index("ComboBox_address_1", 98);
    ASSERT_TRUE(serve_passes(2));
    QSignalSpy finished(window.get(), &TForm_main::command_finished);
    plug_detector();
    ASSERT_TRUE(serve_until([&] { return combo("ComboBox_address_1")->currentIndex() == 99; }));
    unplug_detector();
    // Out for a few cycles: a single missing answer would be no new detector.
    ASSERT_TRUE(serve_until([&] { return !context.detector_flags().seen(); }));
    plug_detector();
    // Past the last item no address is selected (a later write sends 0).
    ASSERT_TRUE(serve_until([&] { return combo("ComboBox_address_1")->currentIndex() == -1; }));
    EXPECT_EQ(finished.count(), 0);
}

struct Panel_stub final : Panel_access_provider {
    explicit Panel_stub(Detector_model& detector) : accessor(detector) {}
    bool panel_connected() const override { return connected; }
    MSP430_bootloader* panel_accessor() override { return &accessor; }
    bool connected = true;
    Sim_direct_bootloader accessor;
};

TEST_F(Main_window_monitor_test, the_panel_button_paints_orange_and_places_the_panel_window_beside)
{
    open(healthy_scene(), {"/wel"});
    QWidget panel_window;
    window->set_panel_window(&panel_window, nullptr);
    find<QPushButton>("Button_wel")->click();
    EXPECT_EQ(window->runner(), nullptr);
    EXPECT_EQ(lamp("Shape_dongle")->brush_colour(), lamp_colour::orange);
    EXPECT_EQ(lamp("Shape_osd")->pen_colour(), lamp_colour::orange);
    EXPECT_EQ(label("Label_dev_state"), QStringLiteral("WEL36 LNK26"));
    EXPECT_EQ(label("Label_osd_info"), QStringLiteral("WEL36 LNK26"));
    EXPECT_TRUE(panel_window.isVisible());
    EXPECT_EQ(panel_window.pos(), QPoint(window->x() + window->width(), window->y()));
    for (int i = 0; i < 20; ++i) // the monitor stays stopped, the lamps orange
        QCoreApplication::processEvents();
    EXPECT_EQ(lamp("Shape_dongle")->brush_colour(), lamp_colour::orange);
}

TEST_F(Main_window_monitor_test, commands_use_the_panel_road_while_the_panel_is_connected)
{
    Detector_setup loop_detector;
    loop_detector.words[0x1040] = seg_c_words(0x4E21, 17, 2, 0x0A00, 10, 50, 125, 3, 0, 10);
    Detector_model on_the_loop(loop_detector);
    Panel_stub panel(on_the_loop);
    open();
    window->set_panel_window(nullptr, &panel);
    on_the_loop.set_plugged(true);
    panel.accessor.open("B");
    read();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    EXPECT_EQ(combo("ComboBox_address_1")->currentIndex(), 17);
    EXPECT_EQ(combo("ComboBox_smoke_profile")->currentIndex(), 1);
    EXPECT_TRUE(ui_uses.empty()); // no dongle accessor was made
    EXPECT_NE(window->runner(), nullptr); // and the dongle's monitor was left alone

    panel.connected = false;
    read();
    EXPECT_EQ(ui_uses.size(), 1u);
    EXPECT_EQ(combo("ComboBox_address_1")->currentIndex(), 1);
}

TEST_F(Main_window_monitor_test, the_loop_module_window_runs_with_the_monitor_stopped)
{
    open();
    QDialog loop_module;
    bool stopped_meanwhile = false;
    QTimer::singleShot(0, &loop_module, [&] {
        stopped_meanwhile = window->runner() == nullptr;
        loop_module.accept();
    });
    window->set_loop_module_window(&loop_module);
    window->SpeedButton_tovClick();
    EXPECT_TRUE(stopped_meanwhile);
    EXPECT_NE(window->runner(), nullptr);
}

TEST_F(Main_window_monitor_test, the_wheel_scrolls_the_page_and_never_changes_a_control)
{
    open_settled();
    // No on-connect read: one could otherwise change a value while the wheel turns
    // (the monitor reaches the window only when events run).
    radio("RadioButton_no_action")->click();
    window->show_page(Editor_page::advanced);
    window->resize(832, 500);
    QApplication::setActiveWindow(window.get());
    auto* box = find<QScrollArea>("ScrollBox_adv");
    QScrollBar* bar = box->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(40);
    auto wheel = [](QWidget* target, int delta) {
        QWheelEvent event(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    combo("ComboBox_mode")->setCurrentIndex(1);
    wheel(combo("ComboBox_mode"), -120); // one step towards the user: down 5 x 4 pixels
    EXPECT_EQ(combo("ComboBox_mode")->currentIndex(), 1);
    EXPECT_EQ(bar->value(), 60);
    wheel(spin("CSpinEdit_hc"), 240);
    EXPECT_EQ(spin("CSpinEdit_hc")->value(), 0);
    EXPECT_EQ(bar->value(), 20);
    wheel(combo("ComboBox_PWM"), -120);
    EXPECT_EQ(combo("ComboBox_PWM")->currentIndex(), 0);
    EXPECT_EQ(bar->value(), 40);

    combo("ComboBox_address_2")->setFocus();
    ASSERT_TRUE(combo("ComboBox_address_2")->hasFocus());
    wheel(check("CheckBox_lpm"), -120);
    EXPECT_EQ(bar->value(), 40); // an address box has the focus: nothing moves
}

TEST_F(Main_window_monitor_test, closing_a_list_or_clicking_the_page_gives_the_focus_to_the_page)
{
    open_settled();
    window->show_page(Editor_page::advanced);
    QApplication::setActiveWindow(window.get());
    auto* box = find<QScrollArea>("ScrollBox_adv");
    for (const char* name : {"ComboBox_comm_adr", "ComboBox_PWM", "ComboBox_mode"}) {
        SCOPED_TRACE(name);
        check("CheckBox_lpm")->setFocus();
        combo(name)->hidePopup(); // the list closing (the offscreen platform cannot open one)
        EXPECT_TRUE(box->hasFocus());
    }
    check("CheckBox_lpm")->setFocus();
    QTest::mouseClick(box->widget(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(box->hasFocus());
}

TEST_F(Main_window_monitor_test, closing_waits_for_a_running_command_and_stops_the_monitor)
{
    open();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->runner(), nullptr);
}

} // namespace
} // namespace kw::test
