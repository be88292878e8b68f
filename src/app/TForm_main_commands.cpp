// The read and write commands: choose the road, check that a detector answers, read
// its configuration and show it, or merge the page shown into it and write it back.
// The exchange itself is the detector session kestrel runs too; the window lets
// events run between its steps and shows its failures in message boxes.
#include "widgets/Dialogs.hpp"
#include "app/TForm_main.hpp"
#include "panel/Panel_access_provider.hpp"
#include "widgets/Widget_progress.hpp"
#include "config/Detector_session.hpp"
#include "config/Editor_codec.hpp"
#include "history/Visit_builder.hpp"
#include "platform/Clock.hpp"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

namespace kw {

namespace {

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Sets the text and its colour together through a copy of the label's own palette, so the label's
// other palette roles stay as they were; the temperature labels use it to show black or red.
void paint_text(QLabel* label, const QString& text, const QColor& colour)
{
    label->setText(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

// Runs pending events once so the bar and labels repaint between the blocking steps of a command.
// Clicks delivered here reach their handlers while a command runs, which is why run_command and
// the file buttons return early while busy_ is set.
void TForm_main::let_events_run()
{
    QCoreApplication::processEvents();
}

// The two commands are disabled together for the whole command and enabled again in end_command.
void TForm_main::set_command_buttons_enabled(bool enabled)
{
    Button_read_krv58->setEnabled(enabled);
    Button_write_krv58->setEnabled(enabled);
}

// Marks the window busy and claims the road. With no panel road the monitor runner is stopped so
// the command can use the dongle; on the panel road the provider is told its accessor is in use.
// Returns true for the dongle road, which end_command needs in order to undo the matching step.
bool TForm_main::begin_command(int maximum, bool let_events)
{
    busy_ = true;
    const bool dongle = !panel_road();
    if (dongle)
        stop_runner();
    else
        panel_provider_->accessor_in_use(true);
    // The bar counts the command's steps from zero up to maximum; detector_answers adds one step
    // for identifying the detector.
    ProgressBar->setMaximum(maximum);
    ProgressBar->setValue(0);
    set_command_buttons_enabled(false);
    // Only when asked are the disabled buttons and the reset bar painted before the exchange
    // starts.
    if (let_events)
        let_events_run();
    return dongle;
}

// A new accessor for one command, set from the CMPL setting and the exchange address in the model
// at this moment; run_command owns it and drops it when the command ends.
std::unique_ptr<MSP430_bootloader> TForm_main::new_dongle_accessor()
{
    auto accessor = services_.make_dongle_accessor(model_.cmpl_setting());
    accessor->set_detector_address(model_.exchange_address());
    return accessor;
}

// Shows the bar full, waits settle_ms, then empties it and waits again, running events after each
// change so both states are seen. It runs only when the exchange returned without throwing.
void TForm_main::close_display()
{
    Label_progress->setText(QStringLiteral("..."));
    Label_time_left->clear();
    ProgressBar->setValue(ProgressBar->maximum());
    let_events_run();
    services_.clock.sleep_ms(settle_ms);
    ProgressBar->setValue(0);
    let_events_run();
    services_.clock.sleep_ms(settle_ms);
}

// Undoes begin_command's step for the same road: on the dongle road the runner is started again,
// not in production mode; on the panel road the panel accessor is released.
void TForm_main::end_command(bool dongle_road)
{
    if (dongle_road)
        start_runner(false);
    else
        panel_provider_->accessor_in_use(false);
    set_command_buttons_enabled(true);
    busy_ = false;
    emit command_finished();
    // A pending close is posted through the event queue instead of done here, so it runs after
    // this handler and its callers have returned.
    if (close_requested_) {
        close_requested_ = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

// Counts one progress step and shows the label, then asks the session to identify the detector. On
// failure the session's error text is shown and false returned, and the caller stops there.
bool TForm_main::detector_answers(Detector_session& session, const char* label)
{
    ProgressBar->setValue(ProgressBar->value() + 1);
    Label_progress->setText(utf8(label));
    let_events_run();
    if (!session.identify()) {
        services_.dialogs.message(QString::fromStdString(session.error()));
        return false;
    }
    return true;
}

// The frame both commands run in: the road, the session on it, the closing display,
// and the window back to idle however the command ends.
void TForm_main::run_command(int maximum, bool let_events,
                             const std::function<void(Detector_session&, bool dongle_road)>& exchange)
{
    // A second command, or a click delivered during let_events_run, is dropped while one is
    // running.
    if (busy_)
        return;
    const bool dongle = begin_command(maximum, let_events);
    try {
        // own holds the accessor only on the dongle road; on the panel road the provider's
        // accessor is borrowed, so in both cases it outlives the session built below.
        std::unique_ptr<MSP430_bootloader> own;
        if (dongle)
            own = new_dongle_accessor();
        MSP430_bootloader& memory = dongle ? *own : *panel_provider_->panel_accessor();
        // The road and the ignore-CRC box are passed as they stand when the command starts.
        Detector_session session(memory, services_.clock, dongle, model_.checked("CheckBox_ignore_crc"));
        session.set_image_keeper(&images_);
        exchange(session, dongle);
        close_display();
    } catch (...) {
        end_command(dongle);
        throw;
    }
    end_command(dongle);
}

// --- read ----------------------------------------------------------------------------------

void TForm_main::Button_read_krv58Click()
{
    // The read starts without the first event pass. The exchange opens the connection, reports a
    // failure only on the dongle road, and reads the detector only if the connection opened.
    run_command(read_progress_max, false, [this](Detector_session& session, bool dongle_road) {
        const bool opened = session.open();
        // On the panel road the connection is the panel window's: nothing to report here.
        if (!opened && dongle_road)
            services_.dialogs.message(QString::fromStdString(session.error()));
        Label_progress->setText(QStringLiteral("Odczyt: komunikacja z donglem USB"));
        let_events_run();
        if (opened)
            read_detector(session);
    });
}

// Identifies the detector, then reads its configuration with the progress widget attached. A
// failed read is still recorded as a visit marked not read, with no temperatures or dirt, before
// the error is shown.
void TForm_main::read_detector(Detector_session& session)
{
    if (!detector_answers(session, "Odczyt: komunikacja z czujką KRV58"))
        return;
    Widget_progress progress(ProgressBar, Label_progress);
    // The time-left estimate is shown only on the panel road.
    if (panel_road())
        progress.show_time_left(Label_time_left, Panel_command::read);
    session.set_progress(&progress);
    const bool read = session.read_config();
    // Detached before progress, a local of this method, goes out of scope.
    session.set_progress(nullptr);
    if (!read) {
        Visit visit = read_visit(session, visit_road(), false, nullptr, nullptr);
        record(visit);
        services_.dialogs.message(QString::fromStdString(session.error()));
        return;
    }
    // On success the decoded configuration fills the model, the advanced values are copied to the
    // configuration page, the addresses are shown and the configuration page enabled; temperatures
    // and dirt follow, and the visit is recorded with both.
    decode_config(model_, session.procedures().config());
    model_.copy_advanced_to_configuration();
    model_.show_addresses_on_address_page();
    model_.set_configuration_page_enabled(true);
    ScrollBox_config->widget()->setEnabled(true);
    const Temperature_reading t = show_temperatures(session);
    const Dirt_reading dirt = show_dirt(session);
    Visit visit = read_visit(session, visit_road(), true, &t, &dirt);
    record(visit);
}

Temperature_reading TForm_main::show_temperatures(Detector_session& session)
{
    const Temperature_reading t = session.read_temperatures(model_.checked("CheckBox_ignore_temperature"));
    if (!t.read) {
        paint_text(Label_T1, QStringLiteral("T1 = ???"), Qt::red);
        paint_text(Label_T2, QStringLiteral("T2 = ???"), Qt::red);
        return t;
    }
    const QColor colour = t.plausible ? Qt::black : Qt::red;
    paint_text(Label_T1, QString::asprintf("T1 = %.1f°C", t.T1), colour);
    paint_text(Label_T2, QString::asprintf("T2 = %.1f°C", t.T2), colour);
    if (!t.plausible)
        services_.dialogs.message(utf8(session_text::bad_temperature));
    return t;
}

Dirt_reading TForm_main::show_dirt(Detector_session& session)
{
    // Dirt is read from the detector only when the dust box is checked; otherwise a default-built
    // Dirt_reading goes through the same checks.
    const Dirt_reading dirt = model_.checked("CheckBox_read_dust") ? session.read_dirt() : Dirt_reading{};
    if (!dirt.read) {
        ProgressBar_dirt->setValue(0);
        ProgressBar_dirt2->setValue(0);
        return dirt;
    }
    // A reading without a percent leaves both bars at their last value; when there is one, the
    // bars of both pages show it.
    if (dirt.percent) {
        ProgressBar_dirt->setValue(*dirt.percent);
        ProgressBar_dirt2->setValue(*dirt.percent);
    }
    return dirt;
}

} // namespace kw
