/*
 * Runs the main window's start-up and close, its page switching, its wheel and focus handling, and
 * the buttons that open the later windows. The constructor builds the widgets over the editor
 * model; the first show sets the start state, takes the single-instance lock and starts the
 * connection monitor. busy_, set while a command talks to the detector, holds back closing and the
 * window buttons, and Button_wel and SpeedButton_tov stop the monitor before their windows open.
 * An application-wide event filter turns every wheel turn over the window into page scrolling.
 */
#include "app/TForm_main.hpp"

#include "widgets/Exception_guard.hpp"
#include "app/Combo_box.hpp"
#include "widgets/Dialogs.hpp"
#include "app/Editor_view.hpp"
#include "widgets/Lamp.hpp"
#include "app/Launch_options.hpp"
#include "app/Page_button.hpp"
#include "panel/Panel_access_provider.hpp"
#include "production_ui/Production_window_client.hpp"
#include "platform/Context.hpp"
#include "platform/Data_folder.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QWheelEvent>

namespace kw {

namespace {
// The combo boxes the wheel never changes.
constexpr const char* wheel_proof_combos[] = {"ComboBox_address_1", "ComboBox_address_2", "ComboBox_smoke_profile",
                                              "ComboBox_mode"};
// While one of these has the keyboard focus, the wheel does nothing at all.
constexpr const char* address_combos[] = {"ComboBox_address_1",   "ComboBox_address_1_2", "ComboBox_address_1_3",
                                          "ComboBox_address_2",   "ComboBox_address_2_2", "ComboBox_address_2_3"};
// Closing the list of one of these hands the focus to the advanced page's scroll box.
constexpr const char* focus_returning_combos[] = {"ComboBox_comm_adr", "ComboBox_address_1", "ComboBox_address_2",
                                                  "ComboBox_smoke_profile", "ComboBox_PWM", "ComboBox_mode"};
} // namespace

// The lock is only set up here; acquire() waits for the first show. The view is made before
// build(), and bind() and connect_handlers() come after it because they use widgets that build()
// creates, such as ComboBox_comm_adr.
TForm_main::TForm_main(Main_window_services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), instance_(services_.lock_directory),
      images_(services_.images_folder.empty() ? detector_images_folder() : services_.images_folder)
{
    setObjectName(QStringLiteral("Form_main"));
    setWindowTitle(QString::fromUtf8(start_caption));
    view_ = new Editor_view(model_, this);
    build();
    view_->bind(ComboBox_comm_adr);
    resize(start_width, start_height);
    setMinimumSize(min_width, min_height);
    connect_handlers();
}

TForm_main::~TForm_main()
{
    // Neither the application-wide filter nor a closing list (the toolkit closes them
    // while taking the widgets down) may reach a window half taken down.
    qApp->removeEventFilter(this);
    for (Combo_box* combo : findChildren<Combo_box*>())
        disconnect(combo, nullptr, this, nullptr);
    // Also called by closeEvent; here it covers a window destroyed without being closed.
    stop_runner();
    // The view listens to the model, a member that goes before the child objects do.
    delete view_;
    view_ = nullptr;
}

void TForm_main::connect_handlers()
{
    // Each click handler goes through connect_guarded, tagged with its own name, as first_show
    // goes through Exception_guard::run with "FormShow".
    auto on_click = [this](QPushButton* button, const char* where, void (TForm_main::*handler)()) {
        connect_guarded(button, &QPushButton::clicked, this, where, handler);
    };
    on_click(Button_read_krv58, "Button_read_krv58Click", &TForm_main::Button_read_krv58Click);
    on_click(Button_write_krv58, "Button_write_krv58Click", &TForm_main::Button_write_krv58Click);
    on_click(Button_open, "Button_openClick", &TForm_main::Button_openClick);
    on_click(Button_save, "Button_saveClick", &TForm_main::Button_saveClick);
    on_click(Button_wel, "Button_welClick", &TForm_main::Button_welClick);
    on_click(SpeedButton_tov, "SpeedButton_tovClick", &TForm_main::SpeedButton_tovClick);
    on_click(Button_production, "Button_productionClick", &TForm_main::Button_productionClick);
    on_click(Button_history, "Button_historyClick", &TForm_main::Button_historyClick);
    connect(SpeedButton_adr, &QPushButton::clicked, this, [this] { show_page(Editor_page::address); });
    connect(SpeedButton_config, &QPushButton::clicked, this, [this] { show_page(Editor_page::configuration); });
    connect(SpeedButton_adv, &QPushButton::clicked, this, [this] { show_page(Editor_page::advanced); });

    // The timers fire once: each disables itself, then runs its command.
    connect(Timer_read, &QTimer::timeout, Timer_read, &QTimer::stop);
    // Slots run in connection order, so the timer is already stopped when the command starts and
    // cannot fire it again while the command lets events run.
    connect_guarded(Timer_read, &QTimer::timeout, this, "Timer_readTimer", &TForm_main::Button_read_krv58Click);
    connect(Timer_write, &QTimer::timeout, Timer_write, &QTimer::stop);
    connect_guarded(Timer_write, &QTimer::timeout, this, "Timer_writeTimer", &TForm_main::Button_write_krv58Click);

    connect(view_, &Editor_view::user_changed, this, &TForm_main::on_editor_changed);
    for (const char* name : wheel_proof_combos)
        view_->widget(name)->installEventFilter(this);
    // Focus moves off the address combos when their list closes, so address_combo_has_focus() no
    // longer blocks the wheel.
    for (const char* name : focus_returning_combos) {
        if (auto* combo = qobject_cast<Combo_box*>(view_->widget(name)))
            connect(combo, &Combo_box::popup_closed, this, [this] { ScrollBox_adv->setFocus(); });
    }
    // Clicks on the advanced page's empty area land on its viewport or content; eventFilter gives
    // the scroll box the focus there.
    ScrollBox_adv->viewport()->installEventFilter(this);
    ScrollBox_adv->widget()->installEventFilter(this);
    // Installed on the application, the filter sees each wheel event before the widget under the
    // pointer does, which is how no control under it changes its value.
    qApp->installEventFilter(this);
}

// --- start and close --------------------------------------------------------------------

void TForm_main::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // showEvent comes on each show; the flag keeps first_show to the first one.
    if (!first_shown_) {
        first_shown_ = true;
        Exception_guard::run("FormShow", [this] { first_show(); });
    }
}

void TForm_main::first_show()
{
    model_.set_item_index("ComboBox_comm_adr", comm_address_universal);
    show_page(Editor_page::address);
    model_.set_configuration_page_enabled(false);
    ScrollBox_config->widget()->setEnabled(false);
    Button_production->setVisible(false);
    if (base_caption_.isEmpty())
        base_caption_ = windowTitle();
    apply_switches();

    // this_copy runs on quietly; lock_failed shows why the lock could not be made and still runs;
    // only another_copy shows the already-running text and quits.
    const Single_instance::Outcome instance = instance_.acquire();
    instance_ok_ = instance != Single_instance::Outcome::another_copy;
    if (instance == Single_instance::Outcome::lock_failed)
        services_.dialogs.message(instance_.problem_message()); // and this copy runs on
    if (!instance_ok_) {
        services_.dialogs.message(QString::fromUtf8(Single_instance::already_running_text));
        // The loop ends after the current event; this copy never touches the devices.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    // "Auto CMPL" is ticked at start, so the CMPL box starts disabled (the model's rule).
    view_->refresh_all();
    start_runner(false);
}

void TForm_main::apply_switches()
{
    if (has_switch(services_.arguments, QStringLiteral("/prod"))) {
        Button_production->setEnabled(true);
        Button_production->setVisible(true);
    }
    if (has_switch(services_.arguments, QStringLiteral("/wel")))
        Button_wel->setEnabled(true);
}

void TForm_main::closeEvent(QCloseEvent* event)
{
    if (busy_) {
        // A command is talking to the detector: close once it has finished.
        close_requested_ = true;
        event->ignore();
        return;
    }
    stop_runner();
    QWidget::closeEvent(event);
}

// --- pages -----------------------------------------------------------------------------

void TForm_main::show_page(Editor_page page)
{
    // Anything but configuration or advanced shows the address sheet, and exactly one page button
    // is marked chosen.
    QWidget* sheet = page == Editor_page::configuration ? TabSheet_config
                     : page == Editor_page::advanced    ? TabSheet_adv
                                                        : TabSheet_adr;
    PageControl->setCurrentWidget(sheet);
    SpeedButton_adr->set_chosen(sheet == TabSheet_adr);
    SpeedButton_config->set_chosen(sheet == TabSheet_config);
    SpeedButton_adv->set_chosen(sheet == TabSheet_adv);
}

Editor_page TForm_main::current_page() const
{
    // A current widget that is none of the three sheets reads as the address page.
    const QWidget* sheet = PageControl->currentWidget();
    if (sheet == TabSheet_config)
        return Editor_page::configuration;
    if (sheet == TabSheet_adv)
        return Editor_page::advanced;
    return Editor_page::address;
}

void TForm_main::on_editor_changed(const QString& name)
{
    // The dongle road's CMPL follows the box while it is enabled, automatic otherwise.
    if (name == QLatin1String("CSpinEdit_CL") || name == QLatin1String("CheckBox_auto_cmpl"))
        services_.context.cmpl().set_setting(model_.cmpl_setting());
}

// --- mouse wheel and focus ----------------------------------------------------------------

bool TForm_main::address_combo_has_focus() const
{
    for (const char* name : address_combos) {
        if (const QWidget* w = view_->widget(name); w && w->hasFocus())
            return true;
    }
    return false;
}

// Each step is five 4-pixel moves on the shown page's first scroll area, with events run between
// moves so the page repaints as it goes: steps = 2 scrolls 40 pixels up. A page without a scroll
// area ignores the wheel.
void TForm_main::wheel_scroll(int steps)
{
    auto* box = qobject_cast<QScrollArea*>(PageControl->currentWidget()->findChild<QScrollArea*>());
    if (!box)
        return;
    const int direction = steps > 0 ? -1 : 1; // wheel away from the user scrolls up
    for (int step = 0; step < std::abs(steps); ++step) {
        for (int move = 0; move < wheel_moves; ++move) {
            QScrollBar* bar = box->verticalScrollBar();
            bar->setValue(bar->value() + direction * wheel_move_pixels);
            QCoreApplication::processEvents();
        }
    }
}

bool TForm_main::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* target = qobject_cast<QWidget*>(watched);
        // Wheel events for other top-level windows pass through untouched.
        if (!target || (target != this && !isAncestorOf(target)))
            return QWidget::eventFilter(watched, event);
        // Every wheel turn over the window scrolls the page shown; no control under
        // the pointer changes its value by it.
        if (!address_combo_has_focus()) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            wheel_accumulator_ += wheel->angleDelta().y();
            // angleDelta is summed and only whole notches (DefaultDeltasPerStep, 120) scroll, so
            // small touchpad deltas add up: 40 + 40 + 40 gives one step. Division truncates toward
            // zero, so -200 gives steps = -1 and keeps -80 for the next event.
            const int steps = wheel_accumulator_ / QWheelEvent::DefaultDeltasPerStep;
            wheel_accumulator_ -= steps * QWheelEvent::DefaultDeltasPerStep;
            if (steps != 0)
                wheel_scroll(steps);
        }
        // Consumed even when nothing scrolls, so while an address combo has focus the wheel does
        // nothing anywhere in the window.
        return true;
    }
    // The press is not consumed; it only takes the focus off any address combo so the wheel
    // scrolls again.
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == ScrollBox_adv->viewport() || watched == ScrollBox_adv->widget()))
        ScrollBox_adv->setFocus();
    return QWidget::eventFilter(watched, event);
}

// --- the later windows ----------------------------------------------------------------------

void TForm_main::set_panel_window(QWidget* window, Panel_access_provider* provider)
{
    // The window is kept in a QPointer, so a deleted panel window reads as null and Button_wel
    // skips it.
    panel_window_ = window;
    panel_provider_ = provider;
}

void TForm_main::set_loop_module_window(QDialog* window)
{
    loop_module_window_ = window;
}

void TForm_main::set_production_window(Production_window_client* client)
{
    production_ = client;
}

void TForm_main::set_history_window(std::function<void(const std::string& detector)> show)
{
    show_history_ = std::move(show);
}

void TForm_main::Button_historyClick()
{
    if (show_history_)
        show_history_(last_detector_);
}

bool TForm_main::panel_road() const
{
    // The panel road counts only with a provider that is connected and lends a non-null accessor.
    return panel_provider_ && panel_provider_->panel_connected() && panel_provider_->panel_accessor();
}

void TForm_main::Button_welClick()
{
    if (busy_)
        return;
    // The monitor is stopped before the panel window takes over; both lamps go orange.
    stop_runner();
    Shape_dongle->set_colour(lamp_colour::orange);
    Shape_osd->set_colour(lamp_colour::orange);
    Label_dev_state->setText(QStringLiteral("WEL36 LNK26"));
    Label_osd_info->setText(QStringLiteral("WEL36 LNK26"));
    if (panel_window_) {
        // Placed against the main window's right edge, level with its top.
        panel_window_->move(x() + width(), y());
        if (panel_window_->isVisible())
            panel_window_->raise(); // already open behind another window
        else
            panel_window_->show();
    }
    // The panel window restarts the monitor when it closes.
}

void TForm_main::SpeedButton_tovClick()
{
    if (busy_)
        return;
    stop_runner();
    // exec() blocks until the modal window closes, so the monitor restarts only afterwards;
    // without a window it restarts at once.
    if (loop_module_window_)
        loop_module_window_->exec();
    start_runner(false);
}

void TForm_main::Button_productionClick()
{
    // Ignored while a command runs or before a production window is registered.
    if (busy_ || !production_)
        return;
    production_->open_production();
}

} // namespace kw
