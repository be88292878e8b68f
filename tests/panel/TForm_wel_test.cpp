// The panel window's sequences against the simulated panel module: the log lines,
// the buttons, the countdown, the waits on the clock and what reached the panel.
#include "panel/Panel_window_fixture.hpp"

#include "memory/MSP430_bootloader_WEL.hpp"

#include <QCoreApplication>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace kw::test {
namespace {

using Wel = Panel_window;

// The whole log of a successful connect: eight module lines, four scan lines, the result, the
// address list, the ready line and two lock lines, 17 in all.
QStringList full_connect_log(const QString& addresses)
{
    return connect_log_until_password() + scan_log_until_result() +
           QStringList{"Odczyt wyniku skanowania OK", addresses,
                       "Połączenie ustawnowione. Proszę wybra czujkę do edycji"} +
           lock_log();
}

TEST_F(Wel, starts_idle)
{
    EXPECT_EQ(window->windowTitle(), "WEL36");
    EXPECT_TRUE(connect_button()->isEnabled());
    EXPECT_FALSE(disconnect_button()->isEnabled());
    EXPECT_EQ(seconds_label(), "0s");
    EXPECT_FALSE(countdown_timer()->isActive());
    EXPECT_EQ(countdown_timer()->interval(), 1000);
    EXPECT_EQ(window->password_text(), "    ") << "four blanks";
    EXPECT_FALSE(window->panel_connected());
    EXPECT_EQ(window->panel_accessor(), nullptr);
}

TEST_F(Wel, wrong_password_then_right_password_connects_and_locks)
{
    connect_with("4321");
    EXPECT_EQ(new_log(),
              connect_log_until_password() + QStringList{"Błędne hasło WEL36 lub brak łączności z WEL36 "});
    // One Connect click made three login attempts on the panel before giving up.
    EXPECT_EQ(model->login_attempts(), 3u);
    EXPECT_EQ(window->panel_accessor(), nullptr);
    EXPECT_TRUE(connect_button()->isEnabled());
    EXPECT_FALSE(disconnect_button()->isEnabled());
    EXPECT_FALSE(countdown_timer()->isActive());

    // Clears the failed attempt's waits, so only this connect's waits are checked.
    clock.clear_waits();
    connect_with("1234");
    EXPECT_EQ(new_log(), full_connect_log("ADRESY: 1, 5, 17"));
    const std::vector<std::uint32_t> one_second{1000};
    EXPECT_EQ(long_waits(), one_second) << "only the wait for the scan result";
    EXPECT_EQ(addresses()->count(), 3);
    EXPECT_EQ(addresses()->currentText(), "1");
    EXPECT_TRUE(window->panel_connected());
    ASSERT_NE(window->panel_accessor(), nullptr);
    EXPECT_TRUE(window->panel_accessor()->is_open());
    auto* wel = dynamic_cast<MSP430_bootloader_WEL*>(window->panel_accessor());
    ASSERT_NE(wel, nullptr);
    EXPECT_EQ(wel->protocol()->frame_lengths().request_data_length(7), 29) << "framed for the panel version 5.8";
    EXPECT_EQ(window->panel_accessor()->detector_address(), 255) << "until an address is chosen";
    EXPECT_FALSE(connect_button()->isEnabled());
    EXPECT_TRUE(disconnect_button()->isEnabled());
    EXPECT_TRUE(countdown_timer()->isActive());
    EXPECT_EQ(window->seconds_left(), 250);
    // The window's countdown and the panel's scan lock start from the same 250.
    EXPECT_EQ(model->scan_lock(), 250);
    EXPECT_EQ(model->scans_started(), 1u);
}

TEST_F(Wel, password_box_takes_up_to_four_digits_and_pads_with_blanks)
{
    struct Case {
        const char* typed;
        const char* text;
    };
    // Text set directly is cut to four digits, and shorter text is padded with blanks to four.
    for (const Case& c : {Case{"12", "12  "}, Case{"1234", "1234"}, Case{"123456", "1234"}, Case{"", "    "}}) {
        type_password(QString::fromUtf8(c.typed));
        EXPECT_EQ(window->password_text(), QString::fromUtf8(c.text)) << c.typed;
    }
    auto* edit = control<QLineEdit>("medt_check_password");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    edit->clear();
    // Typed keys pass through the box's input rule: letters are dropped and a fifth digit is
    // refused.
    QTest::keyClicks(edit, "1a2b34x5");
    EXPECT_EQ(edit->text(), "1234") << "letters are refused, at most four digits";
}

TEST_F(Wel, short_password_is_sent_with_blanks_and_refused)
{
    // 12 goes out followed by two blanks, and the panel refuses it.
    connect_with("12");
    EXPECT_EQ(new_log().last(), "Błędne hasło WEL36 lub brak łączności z WEL36 ");
    EXPECT_FALSE(model->logged_in());
}

TEST_F(Wel, scan_without_answers_still_connects)
{
    Scene scene = default_scene();
    scene.panel->loop.clear();
    // An empty loop still gives a scan result, so the window connects with an empty list. The
    // address line has nothing after its colon, and the list has no current item.
    make(scene);
    connect_with("1234");
    EXPECT_EQ(new_log(), full_connect_log("ADRESY: "));
    EXPECT_EQ(addresses()->count(), 0);
    EXPECT_EQ(addresses()->currentIndex(), -1);
    EXPECT_TRUE(window->panel_connected());
}

TEST_F(Wel, unknown_product_text_warns_and_goes_on)
{
    struct Case {
        const char* product;
        const char* verdict;
    };
    for (const Case& c : {Case{"TORV36", "OK podłączono urządzenie TORV/LNK"},
                          Case{"Panel", "Uwaga! Nie podłączono urządzenia TORV/LNK!"},
                          Case{"lnk36", "Uwaga! Nie podłączono urządzenia TORV/LNK!"}}) {
        Scene scene = default_scene();
        scene.panel->product = c.product;
        make(scene);
        // The rebuilt window's log starts empty, so the count of seen lines starts again.
        log_seen = 0;
        connect_with("1234");
        const QStringList log = new_log();
        ASSERT_GE(log.size(), 8) << c.product;
        EXPECT_EQ(log[6], QStringLiteral("Kod produktu: %1").arg(c.product));
        EXPECT_EQ(log[7], QString::fromUtf8(c.verdict));
        EXPECT_TRUE(window->panel_connected()) << c.product;
    }
}

TEST_F(Wel, missing_module_is_reported_and_leaves_the_window_idle)
{
    Scene scene = default_scene();
    scene.panel->present = false;
    make(scene);
    connect_with("1234");
    // Without a module, only the search and the error are logged.
    EXPECT_EQ(new_log(), (QStringList{"Wyszukowanie LNK36...", "Błąd podczas komunikacji z LNK36"}));
    EXPECT_EQ(window->panel_accessor(), nullptr);
    EXPECT_TRUE(connect_button()->isEnabled());
    EXPECT_FALSE(disconnect_button()->isEnabled());
}

// The reports of a connect, counted from 1: v5 switch, password, 'q', 't', 'p'.
constexpr std::uint64_t scan_result_report = 4;
constexpr std::uint64_t scan_lock_report = 5;

TEST_F(Wel, failed_scan_start_is_reported_and_the_sequence_goes_on)
{
    // Report 3 is the 'q' scan start. Its refusal is logged, and the result is still read.
    model->force_fault(3, Panel_fault::reply_aa);
    connect_with("1234");
    const QStringList log = new_log();
    EXPECT_TRUE(log.contains("Błąd przy próbie uruchomienie skanu w WEL36!"));
    EXPECT_TRUE(log.contains("Odczyt wyniku skanowania OK"));
    EXPECT_TRUE(window->panel_connected());
}

TEST_F(Wel, failed_lock_keeps_the_connection_and_it_can_be_ended)
{
    model->force_fault(scan_lock_report, Panel_fault::reply_aa);
    connect_with("1234");
    // The first 15 lines match a good connect, and the lock attempt's two lines follow.
    EXPECT_EQ(new_log().mid(15), (QStringList{"Blokowanie skanowania...", "Błąd podczas blokady skanowania"}));
    EXPECT_TRUE(window->panel_connected());
    // A failed lock starts no countdown and enables Connect again, while Disconnect stays enabled.
    EXPECT_FALSE(countdown_timer()->isActive());
    EXPECT_TRUE(connect_button()->isEnabled());
    EXPECT_TRUE(disconnect_button()->isEnabled()) << "a live connection can always be ended";
    window->Button_disconnectClick();
    EXPECT_EQ(new_log(), disconnect_log());
    EXPECT_FALSE(window->panel_connected());
}

// A locked panel does not scan its loop: even without a scan result the operator
// must be able to release it and to connect again.
TEST_F(Wel, failed_scan_read_after_a_successful_lock_can_be_ended_and_restarted)
{
    // Report 4 is the 't' result read. The lock after it still succeeds, so the panel is locked
    // with no address list.
    model->force_fault(scan_result_report, Panel_fault::reply_aa);
    connect_with("1234");
    EXPECT_EQ(new_log(), connect_log_until_password() + scan_log_until_result() +
                             QStringList{"Błąd podczas odczytu wyniku skanowania!"} + lock_log());
    EXPECT_FALSE(window->panel_connected()) << "no address list, so no panel road";
    EXPECT_EQ(model->scan_lock(), 250);
    EXPECT_FALSE(connect_button()->isEnabled());
    ASSERT_TRUE(disconnect_button()->isEnabled());

    window->Button_disconnectClick();
    EXPECT_EQ(new_log(), disconnect_log());
    // The disconnect releases the lock, and a fresh connect then gives the full log.
    EXPECT_FALSE(model->scan_lock()) << "the panel scans again";
    EXPECT_TRUE(connect_button()->isEnabled());
    EXPECT_FALSE(disconnect_button()->isEnabled());

    connect_with("1234");
    EXPECT_EQ(new_log(), full_connect_log("ADRESY: 1, 5, 17"));
    EXPECT_TRUE(window->panel_connected());
}

TEST_F(Wel, connect_again_drops_the_old_accessor_without_a_reset)
{
    model->force_fault(scan_lock_report, Panel_fault::reply_aa); // leaves Connect enabled
    connect_with("1234");
    const MSP430_bootloader* first = window->panel_accessor();
    ASSERT_NE(first, nullptr);
    // A second connect over a live accessor replaces it without the disconnect sequence, and the
    // unchanged line voltage shows no line reset happened.
    const auto voltage_before = model->line_voltage();
    new_log();
    window->Button_connectClick();
    EXPECT_EQ(new_log(), full_connect_log("ADRESY: 1, 5, 17"));
    EXPECT_EQ(model->line_voltage(), voltage_before) << "no line reset";
    EXPECT_TRUE(window->panel_connected());
}

TEST_F(Wel, disconnect_resets_and_repowers_the_line_in_ten_one_second_steps)
{
    connect_with("1234");
    new_log();
    clock.clear_waits();
    window->Button_disconnectClick();
    EXPECT_EQ(new_log(), disconnect_log());
    EXPECT_EQ(long_waits(), std::vector<std::uint32_t>(10, 1000)) << "ten one-second waits";
    EXPECT_TRUE(model->line_powered());
    EXPECT_EQ(model->line_voltage(), (std::array<std::uint8_t, 2>{250, 250}));
    EXPECT_FALSE(model->scan_lock());
    // The two started scans are the connect's scan and the disconnect's restart.
    EXPECT_EQ(model->scans_started(), 2u);
    EXPECT_FALSE(countdown_timer()->isActive());
    EXPECT_TRUE(connect_button()->isEnabled());
    EXPECT_FALSE(disconnect_button()->isEnabled());
    EXPECT_EQ(window->panel_accessor(), nullptr);
    EXPECT_FALSE(window->panel_connected());
}

TEST_F(Wel, disconnect_failures_skip_the_rest_but_always_return_to_idle)
{
    struct Case {
        std::uint64_t report; // after the connect's reports
        QStringList tail;     // the log from the failure on
    };
    // These are the ten per-second lines, at positions 5 to 14 of the disconnect log.
    const QStringList waits = disconnect_log().mid(5, 10);
    const Case cases[] = {
        {1, QStringList{"Resetowanie linii...", "Błąd resetowania linii!"}},
        {2, QStringList{"Oczekiwanie na ponowne włączenie..."} + waits +
                QStringList{"Włączanie domyślnego napięcia...", "Błąd zasilania linii!"}},
        {3, QStringList{"Uruchomienie skanowania...", "WEL36 start scan ERROR"}},
    };
    for (const Case& c : cases) {
        make(default_scene());
        log_seen = 0;
        connect_with("1234");
        new_log();
        // Counts on from the reports the connect made: 1 fails the line reset, 2 fails the repower
        // after the ten waits, and 3 fails the scan restart.
        model->force_fault(model->report_count() + c.report, Panel_fault::reply_aa);
        window->Button_disconnectClick();
        const QStringList log = new_log();
        ASSERT_GE(log.size(), c.tail.size());
        EXPECT_EQ(log.mid(log.size() - c.tail.size()), c.tail) << c.report;
        EXPECT_TRUE(countdown_timer()->isActive()) << "only a restarted scan stops the countdown; " << c.report;
        EXPECT_TRUE(connect_button()->isEnabled());
        EXPECT_FALSE(disconnect_button()->isEnabled());
        EXPECT_EQ(window->panel_accessor(), nullptr);
    }
}

TEST_F(Wel, disconnect_with_the_module_gone_ends_quietly)
{
    connect_with("1234");
    new_log();
    // The module vanishes while connected, so the disconnect stops after the search and still
    // returns to idle.
    devices.panel->set_present(false);
    window->Button_disconnectClick();
    EXPECT_EQ(new_log(), QStringList{"Wyszukowanie LNK36..."});
    EXPECT_EQ(window->panel_accessor(), nullptr);
    EXPECT_TRUE(connect_button()->isEnabled());
}

TEST_F(Wel, disconnect_without_a_connection_does_nothing)
{
    window->Button_disconnectClick();
    EXPECT_TRUE(window->log_lines().isEmpty());
    // Not a single report reaches the panel.
    EXPECT_EQ(model->report_count(), 0u);
}

TEST_F(Wel, countdown_ends_the_connection_after_250_seconds)
{
    connect_with("1234");
    new_log();
    // The first tick shows 249s.
    window->Timer_config_timeTimer();
    EXPECT_EQ(seconds_label(), "249s");
    // Ticks 2 to 249 are 248 more, 249 in all, which leaves 1s with the connection still up. The
    // 250th tick reaches 0s and runs the disconnect.
    for (int tick = 2; tick < 250; ++tick)
        window->Timer_config_timeTimer();
    EXPECT_EQ(seconds_label(), "1s");
    EXPECT_TRUE(window->panel_connected());
    EXPECT_TRUE(new_log().isEmpty());
    window->Timer_config_timeTimer();
    EXPECT_EQ(seconds_label(), "0s");
    EXPECT_EQ(new_log(), disconnect_log());
    EXPECT_FALSE(countdown_timer()->isActive());
    EXPECT_FALSE(window->panel_connected());
}

TEST_F(Wel, countdown_keeps_running_after_a_failed_scan_restart_and_its_end_does_nothing)
{
    connect_with("1234");
    // Report 3 after the connect is the disconnect's scan restart. Its failure leaves the
    // countdown running with no accessor.
    model->force_fault(model->report_count() + 3, Panel_fault::reply_aa);
    window->Button_disconnectClick();
    ASSERT_TRUE(countdown_timer()->isActive());
    new_log();
    const auto reports = model->report_count();
    // 250 ticks run the countdown out. It stops, logs nothing and sends nothing, because there is
    // nothing left to end.
    for (int tick = 0; tick < 250; ++tick)
        window->Timer_config_timeTimer();
    EXPECT_EQ(seconds_label(), "0s");
    EXPECT_FALSE(countdown_timer()->isActive());
    EXPECT_TRUE(new_log().isEmpty());
    EXPECT_EQ(model->report_count(), reports);
}

TEST_F(Wel, choosing_an_address)
{
    // Without a connection the choice only shows a message.
    window->Button_editClick();
    EXPECT_EQ(dialogs.messages, QStringList{"Proszę wybrać adres czujki..."});
    EXPECT_TRUE(window->log_lines().isEmpty());
    EXPECT_TRUE(selected_in_main.empty());

    connect_with("1234");
    new_log();
    // Index 2 holds address 17, and the main window receives the address 17, not the index.
    addresses()->setCurrentIndex(2);
    window->Button_editClick();
    EXPECT_EQ(new_log(), QStringList{"Wybrano adres: 17"});
    EXPECT_EQ(window->selected_address(), 17);
    EXPECT_EQ(window->panel_accessor()->detector_address(), 17);
    EXPECT_EQ(selected_in_main, std::vector<int>{17}) << "the address, not the list position";
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(Wel, show_hides_the_debug_pane_and_the_strip_toggles_it)
{
    window->show();
    auto* strip = control<QToolButton>("Panel_expand");
    auto* pane = control<QTextEdit>("RichEdit_debug");
    EXPECT_FALSE(window->debug_pane_shown());
    EXPECT_TRUE(window->auto_size());
    EXPECT_EQ(strip->text(), ">");
    // When collapsed, the window is as wide as the left column plus the strip.
    EXPECT_EQ(window->width(), TForm_wel::left_column_width + TForm_wel::expand_strip_width);

    strip->click();
    EXPECT_TRUE(window->debug_pane_shown());
    EXPECT_FALSE(window->auto_size());
    EXPECT_EQ(strip->text(), "<");
    // When expanded, the window stops sizing itself and is 640 wide.
    EXPECT_EQ(window->width(), 640);

    strip->click();
    EXPECT_FALSE(window->debug_pane_shown());
    EXPECT_TRUE(window->auto_size());
    EXPECT_EQ(strip->text(), ">");

    connect_with("1234");
    window->Button_disconnectClick();
    EXPECT_TRUE(pane->toPlainText().isEmpty()) << "the panel road writes nothing into the pane";
}

TEST_F(Wel, closing_always_asks_and_no_keeps_the_connection)
{
    window->show();
    connect_with("1234");
    new_log();
    // Answers are taken in order, one per question; a no keeps the window open and connected.
    dialogs.answers = {false};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(dialogs.questions,
              QStringList{"Zamknięcie okna spowoduje rozłączenie programu z centralą. Czy chcesz kontynuować?"});
    EXPECT_EQ(dialogs.question_titles, QStringList{"WEL36"});
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->panel_connected());
    EXPECT_EQ(monitor_restarts, 0);

    dialogs.answers = {true};
    // A yes runs the full disconnect before the window hides and the monitor restarts once.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(new_log(), disconnect_log());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(monitor_restarts, 1);
}

TEST_F(Wel, closing_without_a_connection_only_restarts_the_monitor)
{
    window->show();
    // The question is asked even with no connection, but nothing is logged.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(window->log_lines().isEmpty());
    EXPECT_EQ(monitor_restarts, 1);
}

// --- requests that arrive while a sequence runs ---------------------------------------------

TEST_F(Wel, requests_during_the_disconnect_waits_are_not_nested)
{
    connect_with("1234");
    // Report 3 after the connect is the disconnect's scan restart.
    model->force_fault(model->report_count() + 3, Panel_fault::reply_aa); // timer keeps running
    new_log();
    bool asked = false;
    // Runs at the first point where the disconnect processes events during its waits. With
    // window.get() as context, Qt drops the call if the window is destroyed first.
    QTimer::singleShot(0, window.get(), [&] {
        asked = true;
        EXPECT_FALSE(window->panel_connected()) << "no main-window command during a sequence";
        window->Button_connectClick();
        window->Button_disconnectClick();
        // 300 ticks bring the countdown to 0, but its end has to wait for the running sequence.
        for (int tick = 0; tick < 300; ++tick)
            window->Timer_config_timeTimer();
    });
    window->Button_disconnectClick();
    ASSERT_TRUE(asked);
    // The usual disconnect log, with its last line replaced by the scan restart error; the
    // requests made during it added nothing.
    QStringList expected = disconnect_log();
    expected.removeLast();
    expected << "WEL36 start scan ERROR";
    EXPECT_EQ(new_log(), expected);
    EXPECT_EQ(window->seconds_left(), 0);
    EXPECT_TRUE(countdown_timer()->isActive()) << "the countdown's end waited for the sequence";
    // The next tick after the sequence takes the delayed end: the timer stops, and with nothing
    // left to end, nothing is logged.
    window->Timer_config_timeTimer();
    EXPECT_FALSE(countdown_timer()->isActive());
    EXPECT_TRUE(new_log().isEmpty()) << "nothing left to disconnect";
}

TEST_F(Wel, requests_while_the_scan_result_is_awaited_are_ignored)
{
    type_password("1234");
    // These clicks run while the connect waits for the scan result, and they must leave its log
    // exactly like a plain connect's.
    QTimer::singleShot(0, window.get(), [&] {
        window->Button_disconnectClick();
        window->Button_connectClick();
    });
    window->Button_connectClick();
    EXPECT_EQ(new_log(), full_connect_log("ADRESY: 1, 5, 17"));
    EXPECT_TRUE(window->panel_connected());
}

TEST_F(Wel, close_during_a_sequence_waits_for_its_end)
{
    window->show();
    connect_with("1234");
    // Queued to run inside the disconnect, where the close is refused without asking.
    QTimer::singleShot(0, window.get(), [&] { EXPECT_FALSE(window->close()); });
    window->Button_disconnectClick();
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_TRUE(window->isVisible());
    // Processing events lets the held-off close run: it asks once, hides the window and restarts
    // the monitor.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.questions.size(), 1) << "asked once the sequence had ended";
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(monitor_restarts, 1);
}

TEST_F(Wel, a_running_main_window_command_holds_off_whatever_would_take_its_accessor)
{
    connect_with("1234");
    new_log();
    // While a main-window command runs, disconnect, connect, the countdown's end and close are all
    // held off, and nothing is logged.
    host_busy = true;
    window->Button_disconnectClick();
    window->Button_connectClick();
    // 260 ticks go past the countdown's end.
    for (int tick = 0; tick < 260; ++tick)
        window->Timer_config_timeTimer();
    window->show();
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(new_log().isEmpty());
    EXPECT_TRUE(window->panel_connected());
    EXPECT_TRUE(countdown_timer()->isActive());

    host_busy = false;
    // Once the command is over, the next tick runs the held-off disconnect.
    window->Timer_config_timeTimer();
    EXPECT_EQ(new_log(), disconnect_log());
}

} // namespace
} // namespace kw::test
