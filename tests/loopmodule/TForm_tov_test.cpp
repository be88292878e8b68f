// The loop-module window against the simulated dongle and TOV module on the virtual
// clock: the five commands with their log lines, the check list and its menu, the
// option byte, and the failures on either side of the dongle.
#include "app/Loop_module_window_setup.hpp"
#include "loopmodule/TForm_tov.hpp"
#include "hid/Tov_options.hpp"

#include "app/TForm_main.hpp"
#include "memory/MSP430_bootloader_USB.hpp"
#include "support/Recording_dialogs.hpp"
#include "platform/Clock.hpp"
#include "sim/Scene.hpp"
#include "support/Scenes.hpp"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include "support/Recording_context.hpp"
#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print QString values as quoted text in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kw::test {
namespace {

// The separator line that opens the log of each command.
constexpr const char* dashes = "----------------------------------------------------";

// Turns a list of addresses into 100 flags; each address must lie in 0..99, the range of the
// array.
std::array<bool, 100> addresses(std::initializer_list<int> list)
{
    std::array<bool, 100> flags{};
    for (int a : list)
        flags[std::size_t(a)] = true;
    return flags;
}

// Fixture that rebuilds the simulated dongle, its loop module and the window through make.
// log_seen marks how many log lines earlier assertions have already consumed.
class Loop_module_window : public ::testing::Test {
protected:
    // Default module: addresses 1 and 2 in the system, 1 to 3 present, option word 5.
    void SetUp() override { make(scene_with({1, 2}, {1, 2, 3}, 5)); }

    static Scene scene_with(std::initializer_list<int> in_system, std::initializer_list<int> present,
                            std::uint16_t options)
    {
        return test::default_scene_with([&](Scene& scene) {
            Loop_module_setup module;
            module.in_system = addresses(in_system);
            module.present = addresses(present);
            module.options = options;
            scene.dongle->loop_module = module;
        });
    }

    void make(const Scene& scene)
    {
        // The old window is destroyed before the platform it refers to is replaced.
        window.reset();
        platform = std::make_unique<Sim_platform>(clock);
        devices = build_scene(scene, *platform);
        window = std::make_unique<TForm_tov>(*platform, clock, context);
        log_seen = 0;
    }

    // Looks a child up by object name and records a failure that names the control when it is
    // missing.
    template <typename T>
    T* control(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromUtf8(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QListWidget* list() const { return control<QListWidget>("CheckListBox"); }
    // Ticks items by index without selecting them; selection is counted separately.
    void check(std::initializer_list<int> items)
    {
        for (int i : items)
            list()->item(i)->setCheckState(Qt::Checked);
    }
    // Reads the window's own flags rather than the list, returning indices in ascending order.
    std::vector<int> checked() const
    {
        std::vector<int> out;
        const auto flags = window->checked_flags();
        for (std::size_t i = 0; i < flags.size(); ++i)
            if (flags[i])
                out.push_back(int(i));
        return out;
    }
    void menu(const char* action) { control<QAction>(action)->trigger(); }
    // Returns only the lines added since the last call, so each expectation sees one command's
    // output.
    QStringList new_log()
    {
        const QStringList all = window->log_lines();
        const QStringList fresh = all.mid(log_seen);
        log_seen = int(all.size());
        return fresh;
    }
    Loop_module_model& module() const { return *devices.loop_module; }

    Virtual_clock clock;
    test::Recording_context context;
    std::unique_ptr<Sim_platform> platform;
    Scene_devices devices;
    std::unique_ptr<TForm_tov> window;
    int log_seen = 0;
};

// Status field 0 counts selected items and field 1 counts checked items. The dust button starts
// disabled.
TEST_F(Loop_module_window, starts_with_100_unchecked_addresses)
{
    EXPECT_EQ(window->windowTitle(), "TOV");
    ASSERT_EQ(list()->count(), 100);
    EXPECT_EQ(list()->item(0)->text(), "Adres 00");
    EXPECT_EQ(list()->item(7)->text(), "Adres 07");
    EXPECT_EQ(list()->item(99)->text(), "Adres 99");
    EXPECT_TRUE(checked().empty());
    EXPECT_EQ(window->status_text(0), "Zaznaczonych: 0");
    EXPECT_EQ(window->status_text(1), "Wybranych: 0");
    EXPECT_FALSE(control<QPushButton>("Button_read_dust")->isEnabled());
    EXPECT_EQ(control<QPushButton>("Button_read_in_sys")->text(), "Odczytaj adresy \"w systemie\"");
}

TEST_F(Loop_module_window, reads_the_present_addresses_without_touching_the_checks)
{
    check({50});
    window->Button_read_presentClick();
    EXPECT_EQ(new_log(), (QStringList{dashes, "Odczyt adresów obecnych...", "OK", "Adresy obecne: ", "1, 2, 3, ",
                                      "Suma: 3"}));
    EXPECT_EQ(checked(), std::vector<int>{50});
}

TEST_F(Loop_module_window, reading_the_in_system_table_adds_its_checks)
{
    check({50});
    // The click refreshes the status bar while only item 50 is checked, which is why field 1 still
    // reads 1 after the read adds 1 and 2.
    window->CheckListBoxClick();
    window->Button_read_in_sysClick();
    EXPECT_EQ(new_log(), (QStringList{dashes, "Odczyt adresów \"w systemie\"...", "OK", "Adresy w systemie: ",
                                      "1, 2, ", "Suma: 2"}));
    EXPECT_EQ(checked(), (std::vector<int>{1, 2, 50}));
    EXPECT_EQ(window->status_text(1), "Wybranych: 1") << "a read does not refresh the status bar";
}

TEST_F(Loop_module_window, empty_in_system_table_leaves_every_check)
{
    // With an empty table the address line is empty and the sum is 0.
    make(scene_with({}, {}, 0));
    check({3, 4});
    window->Button_read_in_sysClick();
    // mid(3) skips the separator, the start line and "OK".
    EXPECT_EQ(new_log().mid(3), (QStringList{"Adresy w systemie: ", "", "Suma: 0"}));
    EXPECT_EQ(checked(), (std::vector<int>{3, 4}));
}

// The write replaces the module's table with exactly the checked flags.
TEST_F(Loop_module_window, writes_the_checked_addresses_as_the_in_system_table)
{
    struct Case {
        std::vector<int> checks;
        const char* line;
        const char* sum;
    };
    const Case cases[] = {
        {{0, 50, 99}, "0, 50, 99, ", "Suma: 3"},
        {{}, "", "Suma: 0"}, // nothing checked: 100 clear flags
    };
    for (const Case& c : cases) {
        // Each case starts from a module holding 1 and 2, so the empty case proves that those
        // flags get cleared.
        make(scene_with({1, 2}, {}, 0));
        for (int i : c.checks)
            list()->item(i)->setCheckState(Qt::Checked);
        window->Button_write_in_sysClick();
        EXPECT_EQ(new_log(), (QStringList{dashes, "Zapis adresów \"w systemie\"...", "OK", "Adresy w systemie: ",
                                          c.line, c.sum}));
        std::array<bool, 100> expected{};
        for (int i : c.checks)
            expected[std::size_t(i)] = true;
        EXPECT_EQ(module().in_system(), expected) << c.sum;
    }
}

// Sel5099 checks items 50 to 99, and unchecking 50 leaves 49. Reading the table back after
// DeSelAll must restore exactly the flags that were written.
TEST_F(Loop_module_window, in_system_table_round_trips)
{
    menu("Sel5099");
    list()->item(50)->setCheckState(Qt::Unchecked);
    const auto written = window->checked_flags();
    window->Button_write_in_sysClick();
    menu("DeSelAll");
    window->Button_read_in_sysClick();
    EXPECT_EQ(window->checked_flags(), written);
    EXPECT_EQ(new_log().last(), "Suma: 49");
}

// Each case reads a word, then writes the decoded options into a fresh module holding 0x5A5A. Only
// the low byte is written and the high byte becomes 0, so 0x1234 ends up as 0x0034.
TEST_F(Loop_module_window, option_byte_round_trips_through_the_controls)
{
    struct Case {
        std::uint16_t module_word;
        std::uint16_t written; // the low byte, high byte 0
    };
    for (const Case& c : {Case{0x0005, 0x0005}, Case{0x0000, 0x0000}, Case{0x00FF, 0x00FF}, Case{0x00AA, 0x00AA},
                          Case{0x1234, 0x0034}}) {
        make(scene_with({}, {}, c.module_word));
        window->Button_read_optionsClick();
        EXPECT_EQ(new_log(), (QStringList{dashes, "Odczyt opcji TOV39...", "OK"}));
        EXPECT_EQ(window->options_shown(), Tov_options::from_word(c.module_word));
        // A fresh window and module make the written word come only from the controls set below,
        // not from the earlier read or from 0x5A5A.
        make(scene_with({}, {}, 0x5A5A));
        Tov_options shown = Tov_options::from_word(c.module_word);
        control<QRadioButton>(shown.alarm_relay_nc ? "RadioButton_ALM_NC" : "RadioButton_ALM_NO")->setChecked(true);
        control<QRadioButton>(shown.fault_relay_nc ? "RadioButton_SAB_NC" : "RadioButton_SAB_NO")->setChecked(true);
        control<QCheckBox>("CheckBox_autoreset")->setChecked(shown.auto_reset);
        control<QCheckBox>("CheckBox_double_alarm")->setChecked(shown.double_alarm);
        control<QCheckBox>("CheckBox_alarm_delay")->setChecked(shown.alarm_delay);
        control<QCheckBox>("CheckBox_second_alarm_delay")->setChecked(shown.second_alarm_delay);
        control<QCheckBox>("CheckBox_additional_reset")->setChecked(shown.additional_reset);
        control<QCheckBox>("CheckBox_lock_malfunction")->setChecked(shown.lock_malfunction);
        window->Button_write_optionsClick();
        EXPECT_EQ(new_log(), (QStringList{dashes, "Zapis opcji TOV39...", "OK"}));
        EXPECT_EQ(module().options(), c.written) << std::hex << c.module_word;
    }
}

// Uses the fixture's default option word 5.
TEST_F(Loop_module_window, option_byte_5_is_alarm_nc_fault_no_and_auto_reset)
{
    window->Button_read_optionsClick();
    EXPECT_TRUE(control<QRadioButton>("RadioButton_ALM_NC")->isChecked());
    EXPECT_TRUE(control<QRadioButton>("RadioButton_SAB_NO")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("CheckBox_autoreset")->isChecked());
    for (const char* name : {"CheckBox_double_alarm", "CheckBox_alarm_delay", "CheckBox_second_alarm_delay",
                             "CheckBox_additional_reset", "CheckBox_lock_malfunction"})
        EXPECT_FALSE(control<QCheckBox>(name)->isChecked()) << name;
}

// The controls are the option table's, so kestrel names the bits as the window shows them.
TEST_F(Loop_module_window, option_controls_follow_the_option_table)
{
    // Each option bit's control must carry the table's caption, and must sit in a group box titled
    // as the table says, or in no group box when the table names none.
    for (const Tov_option_bit& bit : tov_option_bits) {
        auto* button = control<QAbstractButton>(bit.name);
        EXPECT_EQ(button->text(), QString::fromUtf8(bit.caption)) << bit.name;
        auto* group = qobject_cast<QGroupBox*>(button->parentWidget());
        if (bit.group) {
            ASSERT_NE(group, nullptr) << bit.name;
            EXPECT_EQ(group->title(), QString::fromUtf8(bit.group)) << bit.name;
        } else {
            EXPECT_EQ(group, nullptr) << bit.name;
        }
    }
}

// --- failures ---------------------------------------------------------------------------------

constexpr const char* module_side = "Błąd połączenia z modułem TOV (problem po stronie modułu TOV)";
constexpr const char* usb_side = "Błąd połączenia z modułem TOV (problem po stronie USB)";

TEST_F(Loop_module_window, module_side_failures_change_no_control)
{
    // Each fault kind gets a fresh window with options 0x00FF, and the fault is forced anew before
    // each command. A failed command must leave the checks and the shown options unchanged.
    for (Loop_module_fault fault : {Loop_module_fault::wrong_echo, Loop_module_fault::no_answer}) {
        make(scene_with({1, 2}, {1, 2, 3}, 0x00FF));
        check({9});
        module().force_fault(1, fault);
        window->Button_read_in_sysClick();
        EXPECT_EQ(new_log(), (QStringList{dashes, "Odczyt adresów \"w systemie\"...", module_side}));
        EXPECT_EQ(checked(), std::vector<int>{9});

        const Tov_options before = window->options_shown();
        module().force_fault(2, fault);
        window->Button_read_optionsClick();
        EXPECT_EQ(new_log(), (QStringList{dashes, "Odczyt opcji TOV39...", module_side}));
        EXPECT_EQ(window->options_shown(), before);

        module().force_fault(3, fault);
        window->Button_write_optionsClick();
        EXPECT_EQ(new_log().last(), module_side);
        // Only for no_answer does the test require the module's word to stay 0x00FF.
        if (fault == Loop_module_fault::no_answer) {
            EXPECT_EQ(module().options(), 0x00FF) << "a lost request changes nothing";
        }
    }
}

// With no dongle, every one of the five commands logs its start line and then the USB-side error,
// and no address gets checked.
TEST_F(Loop_module_window, a_missing_dongle_is_a_usb_side_failure)
{
    Scene scene = scene_with({1}, {1}, 0);
    scene.dongle->present = false;
    make(scene);
    using Command = void (TForm_tov::*)();
    const std::pair<Command, const char*> commands[] = {
        {&TForm_tov::Button_read_presentClick, "Odczyt adresów obecnych..."},
        {&TForm_tov::Button_read_in_sysClick, "Odczyt adresów \"w systemie\"..."},
        {&TForm_tov::Button_write_in_sysClick, "Zapis adresów \"w systemie\"..."},
        {&TForm_tov::Button_read_optionsClick, "Odczyt opcji TOV39..."},
        {&TForm_tov::Button_write_optionsClick, "Zapis opcji TOV39..."},
    };
    for (const auto& [command, start] : commands) {
        (window.get()->*command)();
        EXPECT_EQ(new_log(), (QStringList{dashes, QString::fromUtf8(start), usb_side}));
    }
    EXPECT_TRUE(checked().empty());
}

// A dongle that is present but has no loop module counts as a module-side failure.
TEST_F(Loop_module_window, a_dongle_without_a_loop_module_is_a_module_side_failure)
{
    Scene scene = scene_with({}, {}, 0);
    scene.dongle->loop_module.reset();
    make(scene);
    window->Button_read_presentClick();
    EXPECT_EQ(new_log().last(), module_side);
}

// --- the check list and its menu ------------------------------------------------------------

TEST_F(Loop_module_window, menu_checks_ranges_and_refreshes_the_counts)
{
    // The ranges add up: 50 from Sel0049, then 50 more from Sel5099, making 100.
    menu("Sel0049");
    EXPECT_EQ(window->status_text(1), "Wybranych: 50");
    menu("Sel5099");
    EXPECT_EQ(window->status_text(1), "Wybranych: 100");
    EXPECT_EQ(checked().size(), 100u);
    menu("DeSelAll");
    EXPECT_EQ(window->status_text(1), "Wybranych: 0");
    menu("SelAll");
    EXPECT_EQ(window->status_text(1), "Wybranych: 100");
    menu("InvSel");
    EXPECT_EQ(checked().size(), 100u) << "\"Odwróć wybór\" has no action";
}

TEST_F(Loop_module_window, menu_checks_and_unchecks_the_selected_items)
{
    // Selecting is separate from ticking. Selecting three items updates field 0 and leaves field 1
    // alone.
    for (int i : {3, 4, 5})
        list()->item(i)->setSelected(true);
    EXPECT_EQ(window->status_text(0), "Zaznaczonych: 3") << "selecting refreshes the counts";
    check({70});
    EXPECT_EQ(window->status_text(1), "Wybranych: 1") << "ticking refreshes the counts";
    // SelSel ticks the selected items 3, 4 and 5 and keeps 70. DeSelSel then unticks only 4 and 5,
    // because 3 has been deselected.
    menu("SelSel");
    EXPECT_EQ(checked(), (std::vector<int>{3, 4, 5, 70}));
    EXPECT_EQ(window->status_text(1), "Wybranych: 4");
    list()->item(3)->setSelected(false);
    menu("DeSelSel");
    EXPECT_EQ(checked(), (std::vector<int>{3, 70}));
    EXPECT_EQ(window->status_text(0), "Zaznaczonych: 2");
    EXPECT_EQ(window->status_text(1), "Wybranych: 2");
}

TEST_F(Loop_module_window, menu_texts_in_order)
{
    QStringList texts;
    // Separators are written as "-" so the whole menu layout is compared as one list.
    for (QAction* action : control<QMenu>("PopupMenu_adr")->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, (QStringList{"Wybierz wszystkie", "Wybierz 00-49", "Wybierz 50-99", "-", "Odrzuć wszystkie", "-",
                                  "Wybierz zaznaczone", "Odrzuć zaznaczone", "-", "Odwróć wybór"}));
}

// --- opened from the main window ----------------------------------------------------------------

TEST(Loop_module_from_main_window, is_modal_with_the_monitor_stopped_and_restarts_it)
{
    Virtual_clock clock;
    test::Recording_context context;
    Sim_platform platform(clock);
    Scene scene;
    scene.dongle = Scene_dongle{};
    // The scene holds only a dongle with a default loop module.
    scene.dongle->loop_module = Loop_module_setup{};
    const Scene_devices devices = build_scene(scene, platform);
    Recording_dialogs dialogs;
    QTemporaryDir lock_dir;
    Main_window_services services{
        clock,
        context,
        dialogs,
        [&](std::int32_t cmpl) -> std::unique_ptr<MSP430_bootloader> {
            return std::make_unique<MSP430_bootloader_USB>(platform, clock, context, cmpl);
        },
        {},
        lock_dir.path(),
    };
    TForm_main main(std::move(services));
    std::unique_ptr<TForm_tov> tov = make_loop_module_window(main, platform, clock, context);
    main.start_runner(false);

    bool seen = false;
    // The single-shot timer runs inside the modal loop that SpeedButton_tovClick enters. accept
    // closes the window so the click returns; without it the test would never get past the click.
    QTimer::singleShot(0, tov.get(), [&] {
        seen = true;
        EXPECT_TRUE(tov->isVisible());
        EXPECT_TRUE(tov->isModal());
        EXPECT_EQ(main.runner(), nullptr) << "the dongle has one user";
        tov->Button_read_presentClick();
        tov->accept();
    });
    main.SpeedButton_tovClick();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(tov->isVisible());
    EXPECT_EQ(tov->log_lines().at(2), "OK");
    ASSERT_NE(main.runner(), nullptr) << "the monitor runs again";
    EXPECT_FALSE(main.control()->production_mode());
    // The runner is stopped before the window and the platform go away.
    main.stop_runner();
    tov.reset();
}

} // namespace
} // namespace kw::test
