// A technician's session through the simulated panel: the main window opens the
// panel window, the panel window connects and chooses a detector, and the main
// window's read and write commands reach that detector through the panel until the
// connection ends.
#include "panel/Panel_window_fixture.hpp"

#include "widgets/Lamp.hpp"
#include "app/TForm_main.hpp"
#include "config/KRV58_flash_config.hpp"
#include "memory/MSP430_bootloader_USB.hpp"
#include "app/Panel_window_setup.hpp"

#include "support/Recording_context.hpp"
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace kw::test {
namespace {

// Builds the default simulated scene, then a main window and a panel window made over it. The main
// window's accessor factory makes USB bootloaders on the same simulated platform.
class Panel_session : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default scene has loop detectors at 1, 5 and 17 behind the panel, plus a separate
        // detector on the dongle, and the tests count exchanges with each.
        devices = build_scene(default_scene(), platform);
        Main_window_services services{
            clock,
            context,
            dialogs,
            [this](std::int32_t cmpl) -> std::unique_ptr<MSP430_bootloader> {
                return std::make_unique<MSP430_bootloader_USB>(platform, clock, context, cmpl);
            },
            {QStringLiteral("/wel")},
            lock_dir.path(),
        };
        main = std::make_unique<TForm_main>(std::move(services));
        wel = make_panel_window(*main, platform, clock, context, dialogs);
    }
    void TearDown() override
    {
        // The monitor is stopped first. The panel window, made over *main, is destroyed before the
        // main window.
        main->stop_runner();
        wel.reset();
        main.reset();
    }

    template <typename T>
    T* in_main(const char* name) const
    {
        // A missing child is recorded as a failure that names it, and nullptr is returned.
        T* found = main->findChild<T*>(QString::fromUtf8(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    template <typename T>
    T* in_panel(const char* name) const
    {
        T* found = wel->findChild<T*>(QString::fromUtf8(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    void connect_with(const QString& password)
    {
        auto* edit = in_panel<QLineEdit>("medt_check_password");
        edit->clear();
        edit->insert(password);
        // Clicks through the button's click(), as an operator would, so a disabled button takes no
        // click.
        in_panel<QPushButton>("Button_connect")->click();
    }
    std::uint64_t dongle_detector_exchanges() const { return devices.detector->exchange_count(); }
    std::uint64_t loop_exchanges(int address) const { return devices.panel_loop.at(address)->exchange_count(); }

    Virtual_clock clock;
    Recording_context context;
    Sim_platform platform{clock};
    Scene_devices devices;
    Recording_dialogs dialogs;
    QTemporaryDir lock_dir;
    std::unique_ptr<TForm_main> main;
    std::unique_ptr<TForm_wel> wel;
};

TEST_F(Panel_session, the_panel_button_opens_the_window_beside_the_main_window)
{
    // Gives a known position, so the panel window's place can be checked against the main window's
    // right edge.
    main->move(40, 30);
    main->Button_welClick();
    EXPECT_TRUE(wel->isVisible());
    EXPECT_FALSE(wel->isModal());
    // Within the few pixels of window frame the platform may add.
    EXPECT_NEAR(wel->x(), main->x() + main->width(), 4);
    EXPECT_NEAR(wel->y(), main->y(), 4);
    EXPECT_EQ(in_main<Lamp>("Shape_dongle")->brush_colour(), lamp_colour::orange);
    EXPECT_EQ(in_main<Lamp>("Shape_osd")->pen_colour(), lamp_colour::orange);
    EXPECT_EQ(in_main<QLabel>("Label_dev_state")->text(), "WEL36 LNK26");
    EXPECT_EQ(in_main<QLabel>("Label_osd_info")->text(), "WEL36 LNK26");
    EXPECT_EQ(main->runner(), nullptr) << "the monitor stays stopped while the window is open";

    EXPECT_TRUE(wel->close());
    ASSERT_NE(main->runner(), nullptr) << "closing restarts the monitor";
    EXPECT_FALSE(main->control()->production_mode());
}

TEST_F(Panel_session, technician_reads_and_writes_a_detector_through_the_panel)
{
    main->Button_welClick();
    connect_with("9999");
    // A wrong password leaves no connection, and the right one then connects in the same window.
    EXPECT_FALSE(wel->panel_connected());
    connect_with("1234");
    ASSERT_TRUE(wel->panel_connected());

    auto* choice = in_panel<QComboBox>("ComboBox_adr");
    ASSERT_EQ(choice->count(), 3);
    // Index 1 of the three listed addresses is 5. The main window's address list index then equals
    // the address itself.
    choice->setCurrentIndex(1);
    in_panel<QPushButton>("Button_edit")->click();
    EXPECT_EQ(wel->log_lines().last(), "Wybrano adres: 5");
    EXPECT_EQ(main->editor().item_index("ComboBox_comm_adr"), 5);
    EXPECT_EQ(in_main<QComboBox>("ComboBox_comm_adr")->currentIndex(), 5);

    main->Button_read_krv58Click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    // The read goes only to loop detector 5, not to 1 or 17, nor to the dongle's detector.
    EXPECT_GT(loop_exchanges(5), 23u);
    EXPECT_EQ(loop_exchanges(1), 0u);
    EXPECT_EQ(loop_exchanges(17), 0u);
    EXPECT_EQ(dongle_detector_exchanges(), 0u) << "the dongle is not used";
    EXPECT_EQ(main->editor().item_index("ComboBox_address_1"), 5);
    EXPECT_EQ(main->runner(), nullptr) << "the panel road leaves the monitor alone";

    // The write changes A2 on detector 5 alone: A1 stays 5 and detector 1 does not receive 42.
    main->editor().set_item_index("ComboBox_address_2_3", 42);
    main->Button_write_krv58Click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    EXPECT_EQ(devices.panel_loop.at(5)->word(krv58::address::A2), 42);
    EXPECT_EQ(devices.panel_loop.at(5)->word(krv58::address::A1), 5);
    EXPECT_NE(devices.panel_loop.at(1)->word(krv58::address::A2), 42);

    in_panel<QPushButton>("Button_disconnect")->click();
    EXPECT_FALSE(wel->panel_connected());
    // The disconnect ends with the scan restarted on the panel, the last line of its sequence.
    EXPECT_EQ(wel->log_lines().last(), "Start skanowania OK");

    // Without a panel connection the commands take the dongle again.
    const auto through_panel = loop_exchanges(5);
    main->editor().set_item_index("ComboBox_comm_adr", 100);
    // Back on the dongle, the read must not reach loop detector 5 again.
    main->Button_read_krv58Click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    EXPECT_GT(dongle_detector_exchanges(), 0u);
    EXPECT_EQ(loop_exchanges(5), through_panel);
}

// "Wybierz" while a write runs on the panel road would send the rest of the write to
// another detector: two detectors corrupted. It is held off until the write ends.
TEST_F(Panel_session, choosing_another_detector_is_held_off_while_a_write_runs)
{
    main->Button_welClick();
    connect_with("1234");
    auto* choice = in_panel<QComboBox>("ComboBox_adr");
    auto* choose = in_panel<QPushButton>("Button_edit");
    choice->setCurrentIndex(choice->findText(QStringLiteral("5")));
    choose->click();
    // Reading first loads detector 5's settings into the editor, so the write carries them with
    // only HC changed to 77.
    main->show_page(Editor_page::advanced);
    main->editor().set_checked("RadioButton_no_action", true);
    main->Button_read_krv58Click();
    main->editor().set_value("CSpinEdit_hc", 77);
    const auto& other = *devices.panel_loop.at(17);
    const std::uint16_t other_hc = other.word(krv58::address::HC);

    // Once the write has erased the segment of detector 5, the operator picks 17.
    bool picked = false;
    bool held_off = true;
    // A std::function captured by reference lets the lambda queue itself again. It returns without
    // picking once the write is over, so picked stays false if it never ran in time.
    std::function<void()> pick = [&] {
        if (!main->busy())
            return;
        // Detector 5's HC segment is not erased yet, so the lambda tries again on the next pass of
        // the event loop.
        if (devices.panel_loop.at(5)->erase_count(krv58::address::HC) == 0) {
            QTimer::singleShot(0, pick);
            return;
        }
        picked = true;
        // This is checked before the pick: both the list and the button must already be disabled.
        held_off = !choose->isEnabled() && !choice->isEnabled();
        choice->setCurrentIndex(choice->findText(QStringLiteral("17")));
        choose->click();
        // Calling the handler directly checks the hold-off inside the handler, not only the
        // disabled button.
        wel->Button_editClick(); // also when the click reaches the handler some other way
    };
    // This is queued before the write starts, so it can run only while the write processes events
    // during its waits.
    QTimer::singleShot(0, pick);
    main->Button_write_krv58Click();

    ASSERT_TRUE(picked) << "the pick came while the write ran";
    EXPECT_TRUE(held_off) << "the address choice is disabled during the write";
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    // Both the accessor and the main window still point at 5, and detector 17's HC was never
    // erased or changed.
    EXPECT_EQ(wel->panel_accessor()->detector_address(), 5);
    EXPECT_EQ(wel->selected_address(), 5);
    EXPECT_EQ(main->editor().item_index("ComboBox_comm_adr"), 5);
    EXPECT_EQ(devices.panel_loop.at(5)->word(krv58::address::HC), 77);
    EXPECT_EQ(other.erase_count(krv58::address::HC), 0u);
    EXPECT_EQ(other.word(krv58::address::HC), other_hc);

    // After the write the choice works again.
    EXPECT_TRUE(choose->isEnabled());
    // The list still shows 17, which was set programmatically while the list was disabled, so this
    // click chooses 17.
    choose->click();
    EXPECT_EQ(wel->panel_accessor()->detector_address(), 17);
    EXPECT_EQ(wel->log_lines().last(), "Wybrano adres: 17");
}

TEST_F(Panel_session, the_countdown_ends_the_panel_road)
{
    main->Button_welClick();
    connect_with("1234");
    in_panel<QComboBox>("ComboBox_adr")->setCurrentIndex(2);
    wel->Button_editClick();
    // countdown_seconds ticks run the whole countdown, which ends the panel connection and drops
    // its accessor.
    for (int tick = 0; tick < TForm_wel::countdown_seconds; ++tick)
        wel->Timer_config_timeTimer();
    EXPECT_FALSE(wel->panel_connected());
    EXPECT_EQ(wel->panel_accessor(), nullptr);

    const auto before = loop_exchanges(17);
    main->Button_read_krv58Click();
    // After the countdown a read goes to the dongle and no longer reaches loop detector 17.
    EXPECT_EQ(loop_exchanges(17), before);
    EXPECT_GT(dongle_detector_exchanges(), 0u);
}

} // namespace
} // namespace kw::test
