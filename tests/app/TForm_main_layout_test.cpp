// The main window as built: every control under its component name with its
// caption, items, range and start-up state; the first showing; the switches; the
// single-instance check.
#include "TForm_main_fixture.hpp"
#include "app/Page_button.hpp"
#include "app/Program.hpp"
#include "app/TForm_progress.hpp"
#include "app/Text_fit.hpp"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

namespace kw::test {
namespace {

// Turns the std::string names, captions and items of the control table into QString for the
// comparisons.
QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

TEST_F(Main_window_test, every_editor_control_is_a_widget_of_its_kind_with_caption_items_and_range)
{
    // The window is built but not shown, so the monitor never starts and every control keeps its
    // start-up state.
    open(healthy_scene(), {}, false);
    // editor_controls() gives each control's name, kind and start-up values. Each entry must exist
    // as a widget of the matching Qt class.
    for (const Control_info& c : editor_controls()) {
        SCOPED_TRACE(c.name);
        QWidget* w = window->findChild<QWidget*>(q(c.name));
        ASSERT_NE(w, nullptr);
        switch (c.kind) {
        case Control_kind::check_box: {
            auto* box = qobject_cast<QCheckBox*>(w);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), q(c.caption));
            EXPECT_EQ(box->isChecked(), c.checked);
            break;
        }
        case Control_kind::radio_button: {
            auto* button = qobject_cast<QRadioButton*>(w);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), q(c.caption));
            EXPECT_EQ(button->isChecked(), c.checked);
            break;
        }
        case Control_kind::combo_box: {
            auto* box = qobject_cast<QComboBox*>(w);
            ASSERT_NE(box, nullptr);
            // The count is asserted first, so the item loop never indexes past the end of c.items.
            ASSERT_EQ(box->count(), int(c.items.size()));
            for (int i = 0; i < box->count(); ++i)
                EXPECT_EQ(box->itemText(i), q(c.items[i]));
            EXPECT_EQ(box->currentIndex(), c.item_index);
            break;
        }
        case Control_kind::spin_edit: {
            auto* box = qobject_cast<QSpinBox*>(w);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->minimum(), c.minimum);
            EXPECT_EQ(box->maximum(), c.maximum);
            EXPECT_EQ(box->value(), c.value);
            break;
        }
        }
    }
}

TEST_F(Main_window_test, the_fixed_controls_carry_their_names_and_texts)
{
    open(healthy_scene(), {}, false);
    struct Case {
        const char* name;
        const char* text;
    };
    const Case buttons[] = {
        {"Button_read_krv58", "Odczytaj z KRV58"},
        {"Button_write_krv58", "Wyslij do KRV58"},
        {"SpeedButton_adr", "1. Zmiana adresu czujki"},
        {"SpeedButton_config", "2. Zmiana  wybranych   parametrów czujki"},
        {"SpeedButton_adv", "3. Ustawianie parametrów czujki z pliku"},
        {"Button_wel", "WEL36..."},
        {"SpeedButton_tov", "TOV36..."},
        {"Button_production", "Prod..."},
        {"Button_open", "Odczytaj z pliku..."},
        {"Button_save", "Zapisz do pliku..."},
    };
    for (const Case& c : buttons)
        EXPECT_EQ(find<QPushButton>(c.name)->text(), QString::fromUtf8(c.text)) << c.name;
    const Case labels[] = {
        {"Label_dev_state", "DONGLE USB"}, {"Label_osd_info", "KRV58 INFO"}, {"Label_progress", "[...]"},
        {"Label_T1", "T1 = ?"},           {"Label_T2", "T2 = ?"},
    };
    for (const Case& c : labels)
        EXPECT_EQ(label(c.name), QString::fromUtf8(c.text)) << c.name;
    // The three code fields start at 0x0000 and are read-only.
    for (const char* name : {"Edit_code", "Edit_code2", "Edit_code3"}) {
        EXPECT_EQ(find<QLineEdit>(name)->text(), QStringLiteral("0x0000")) << name;
        EXPECT_TRUE(find<QLineEdit>(name)->isReadOnly()) << name;
    }
    for (const char* name : {"Shape_dongle", "Shape_osd"}) {
        EXPECT_EQ(lamp(name)->pen_colour(), lamp_colour::grey) << name;
        EXPECT_EQ(lamp(name)->brush_colour(), lamp_colour::grey) << name;
    }
    for (const char* name : {"ProgressBar_dirt", "ProgressBar_dirt2"}) {
        EXPECT_EQ(find<QProgressBar>(name)->minimum(), 0);
        EXPECT_EQ(find<QProgressBar>(name)->maximum(), 100);
    }
    // Both timers exist with a 100 ms interval and are not running until something starts them.
    for (const char* name : {"Timer_read", "Timer_write"}) {
        auto* timer = window->findChild<QTimer*>(name);
        ASSERT_NE(timer, nullptr) << name;
        EXPECT_EQ(timer->interval(), 100);
        EXPECT_FALSE(timer->isActive());
    }
    for (const char* name : {"TabSheet_adr", "TabSheet_config", "TabSheet_adv", "ScrollBox_adv", "Edit_file"})
        EXPECT_NE(window->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KRV58 Vavurizodude v20"));
    // The window starts at 832 x 673 and cannot be made smaller than 530 x 500.
    EXPECT_EQ(window->size(), QSize(832, 673));
    EXPECT_EQ(window->minimumSize(), QSize(530, 500));
}

TEST_F(Main_window_test, first_showing_prepares_the_pages_and_starts_the_monitor)
{
    open();
    // Showing the window puts the address page in front, makes only its button bold, and starts
    // the runner.
    EXPECT_EQ(find<QStackedWidget>("PageControl")->currentWidget()->objectName(), QStringLiteral("TabSheet_adr"));
    EXPECT_TRUE(find<Page_button>("SpeedButton_adr")->font().bold());
    EXPECT_FALSE(find<Page_button>("SpeedButton_config")->font().bold());
    EXPECT_EQ(combo("ComboBox_comm_adr")->currentText(), QStringLiteral("Adres uniwersalny"));
    EXPECT_FALSE(check("CheckBox_optic2")->isEnabled());
    EXPECT_FALSE(combo("ComboBox_smoke_profile2")->isEnabled());
    // With no switches the production button is hidden and the panel button disabled.
    EXPECT_FALSE(find<QPushButton>("Button_production")->isVisible());
    EXPECT_FALSE(find<QPushButton>("Button_wel")->isEnabled());
    EXPECT_TRUE(check("CheckBox_auto_cmpl")->isChecked());
    EXPECT_FALSE(spin("CSpinEdit_CL")->isEnabled());
    EXPECT_NE(window->runner(), nullptr);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(Main_window_test, the_page_buttons_choose_the_page_and_only_the_chosen_one_is_bold)
{
    open();
    const char* buttons[] = {"SpeedButton_adr", "SpeedButton_config", "SpeedButton_adv"};
    const char* pages[] = {"TabSheet_adr", "TabSheet_config", "TabSheet_adv"};
    // The order 2, 1, 0, 2 moves both ways and returns to the advanced page from the first one.
    // Each time, the chosen button alone must be bold.
    for (int chosen : {2, 1, 0, 2}) {
        find<QPushButton>(buttons[chosen])->click();
        EXPECT_EQ(find<QStackedWidget>("PageControl")->currentWidget()->objectName(), QString(pages[chosen]));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(find<Page_button>(buttons[i])->font().bold(), i == chosen) << buttons[i];
    }
}

TEST_F(Main_window_test, the_switches_are_compared_exactly)
{
    struct Case {
        QStringList args;
        bool production, panel;
    };
    // The window must agree with the parser: the production button is both shown and enabled only
    // with "/prod". "--simulate" placed before the switches does not hide them.
    const Case cases[] = {
        {{"/prod"}, true, false},
        {{"/PROD"}, false, false},
        {{"/wel"}, false, true},
        {{"--simulate", "/wel", "/prod"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        window.reset();
        open(healthy_scene(), c.args);
        auto* production = find<QPushButton>("Button_production");
        EXPECT_EQ(production->isVisible(), c.production);
        EXPECT_EQ(production->isEnabled(), c.production);
        EXPECT_EQ(find<QPushButton>("Button_wel")->isEnabled(), c.panel);
    }
}

TEST_F(Main_window_test, every_text_is_whole_at_every_size_from_the_minimum_up)
{
    open();
    // The longest states the top panel shows, and temperatures at their widest.
    find<QLabel>("Label_dev_state")->setText(QStringLiteral("DONGLE KRV58 NIE PODŁĄCZONY"));
    find<QLabel>("Label_osd_info")->setText(QStringLiteral("CZUJKA KRV58 PODŁĄCZONA + BŁĄD ODCZYTU OPCJI"));
    find<QLabel>("Label_T1")->setText(QStringLiteral("T1 = -10.5°C"));
    find<QLabel>("Label_progress")->setText(QStringLiteral("Odczyt: komunikacja z czujką KRV58"));
    // Sizes run from the minimum, and one pixel above it, up to sizes larger than the start size.
    for (const QSize size : {QSize(530, 500), QSize(531, 500), QSize(600, 520), QSize(700, 560), QSize(800, 600),
                             QSize(832, 673), QSize(1000, 700), QSize(1400, 900)}) {
        window->resize(size);
        for (const Editor_page page : {Editor_page::address, Editor_page::configuration, Editor_page::advanced}) {
            window->show_page(page);
            // Events are processed so that layouts settle before the texts are measured.
            QCoreApplication::processEvents();
            // cut_texts lists every text not shown whole, and the list must be empty on each page
            // at each size.
            const QStringList cut = cut_texts(*window);
            EXPECT_TRUE(cut.isEmpty()) << size.width() << "x" << size.height() << " page " << int(page) << ":\n"
                                       << cut.join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST_F(Main_window_test, the_advanced_page_ends_at_its_last_control)
{
    open();
    window->show_page(Editor_page::advanced);
    for (const QSize size : {QSize(530, 500), QSize(832, 673), QSize(1400, 900), QSize(1400, 2000)}) {
        window->resize(size);
        QCoreApplication::processEvents();
        auto* box = find<QScrollArea>("ScrollBox_adv");
        const QWidget* last = find<QWidget>("CSpinEdit_st_note");
        // The bottom edge of CSpinEdit_st_note, in the coordinates of the scroll area's content
        // widget.
        const int last_bottom = last->mapTo(box->widget(), QPoint(0, last->height())).y();
        // A page that scrolls ends with the page's margin below its last control (and
        // less than a line's height more), never with empty screens of it.
        if (box->verticalScrollBar()->maximum() > 0) {
            // At most 24 pixels of page may lie below the last control when the page scrolls.
            EXPECT_LE(box->widget()->height() - last_bottom, 24) << size.width() << "x" << size.height();
        }
        // No size may need a horizontal scroll bar.
        EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0) << size.width() << "x" << size.height();
    }
}

TEST_F(Main_window_test, a_second_copy_says_so_and_never_starts_its_monitor)
{
    open();
    ASSERT_TRUE(window->instance_ok());
    // Uses the same lock folder as the running window, so the second window finds the lock held.
    Main_window_services services{clock, context, dialogs, {}, {}, lock_dir.path()};
    TForm_main second(services);
    second.show();
    // The refused copy shows exactly one message and never creates a runner.
    EXPECT_FALSE(second.instance_ok());
    EXPECT_EQ(second.runner(), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0],
              QStringLiteral("Wykryto obecność programu KRV58 Vavurizodude w systemie. Program zostanie zamknięty."));
    EXPECT_NE(window->runner(), nullptr); // the first copy keeps running
    // The quit the second copy asked for is not for this test's loop.
    QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall);
}

TEST_F(Main_window_test, a_lock_that_cannot_be_made_is_reported_and_this_copy_runs_on)
{
    const QString lock = Single_instance(lock_dir.path()).lock_path();
    // A folder where the lock file should be makes acquiring fail rather than find another copy.
    ASSERT_TRUE(QDir().mkpath(lock)); // a folder in the lock's place
    open();
    // A failed lock still counts as instance_ok: the copy runs with its monitor, and the user is
    // told the check could not be made.
    EXPECT_TRUE(window->instance_ok());
    EXPECT_NE(window->runner(), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0], QStringLiteral("Nie udało się utworzyć pliku blokady %1: w jego miejscu jest folder. "
                                                  "Program działa dalej, ale nie może sprawdzić, czy nie uruchomiono "
                                                  "go drugi raz.")
                                       .arg(lock));
}

TEST(Program, builds_the_main_window_first_then_the_hidden_progress_window)
{
    Launch_options options;
    // With simulate set, Program builds both windows: the main window named Form_main, and a
    // progress window that stays on top and starts hidden.
    options.simulate = true;
    Recording_dialogs dialogs;
    Program program(options, &dialogs);
    ASSERT_TRUE(program.ok()) << program.error().toStdString();
    EXPECT_EQ(program.main_window().objectName(), QStringLiteral("Form_main"));
    const TForm_progress& progress = program.progress_window();
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("Komunikacja"));
    EXPECT_TRUE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(progress.isVisible());
}

TEST(Program, an_unreadable_scene_file_is_refused_with_the_reason)
{
    Launch_options options;
    options.simulate = true;
    // A scene path that cannot be read makes ok() false, with an error that begins with that path.
    options.scene_path = QStringLiteral("/nonexistent/scene.json");
    Recording_dialogs dialogs;
    Program program(options, &dialogs);
    EXPECT_FALSE(program.ok());
    EXPECT_TRUE(program.error().startsWith(options.scene_path));
}

} // namespace
} // namespace kw::test
