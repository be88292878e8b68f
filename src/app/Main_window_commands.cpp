// The read and write commands: choose the road, check that a detector answers, read
// its configuration and show it, or merge the page shown into it and write it back.
#include "app/Detector_readings.hpp"
#include "app/Dialogs.hpp"
#include "app/Main_window.hpp"
#include "app/Panel_access_provider.hpp"
#include "app/Widget_progress.hpp"
#include "config/Editor_codec.hpp"
#include "config/KRV58_procedures.hpp"
#include "platform/Clock.hpp"

#include <QCoreApplication>
#include <algorithm>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

namespace kw {

namespace {

// Passed to open on the dongle road of a read, and on either road of a write.
constexpr const char* dongle_device = "B";
constexpr const char* dongle_not_found_text =
    "Nie odnaleziono dongla USB. Podłącz dongle KRV58 do portu USB w komputerze. "
    "Jeśli dongle jest podłączony to upewnij się że jest poprawnie widoczny w menadżerze urządzeń (USB HID). ";
constexpr const char* no_detector_text =
    "Nie udało się skomunikować z czujką. Upewnij się że czujka jest poprawnie podłączona i zasilona.";
constexpr const char* bad_temperature_text =
    "Błędny odczyt temperatury! Może to oznaczać uszkodzenie termistorów w czujce!";

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Only the WindowText role of the label's own palette changes; the other roles keep their colours.
void paint_text(QLabel* label, const QString& text, const QColor& colour)
{
    label->setText(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// The advanced page as the values a write sends: SP never 0, WID and STATUS 0.
KRV58_flash_config encoded_for_write(const Editor_model& model)
{
    KRV58_flash_config c = encode_config(model);
    if (c.SP == 0)
        c.SP = krv58::SP_default;
    c.WID = 0;
    c.STATUS = 0;
    return c;
}

} // namespace

// Lets the progress widgets repaint during blocking work. Clicks can arrive here too, which is why
// both command handlers check busy_.
void TForm_main::let_events_run()
{
    QCoreApplication::processEvents();
}

void TForm_main::set_command_buttons_enabled(bool enabled)
{
    Button_read_krv58->setEnabled(enabled);
    Button_write_krv58->setEnabled(enabled);
}

// busy_ is set before anything can process events, so a nested click returns at once. The runner
// is stopped only on the dongle road, and the returned flag tells end_command whether to restart
// it.
bool TForm_main::begin_command(int maximum, bool let_events)
{
    busy_ = true;
    const bool dongle = !panel_road();
    if (dongle)
        stop_runner();
    ProgressBar->setMaximum(maximum);
    ProgressBar->setValue(0);
    set_command_buttons_enabled(false);
    if (let_events)
        let_events_run();
    return dongle;
}

std::unique_ptr<MSP430_bootloader> TForm_main::new_dongle_accessor()
{
    // A new accessor is made for each command, with the editor's current cmpl setting and exchange
    // address.
    auto accessor = services_.make_dongle_accessor(model_.cmpl_setting());
    accessor->set_detector_address(model_.exchange_address());
    return accessor;
}

// Fills the bar and then empties it, with two pauses of settle_ms, so the end of a command stays
// visible; the whole method blocks.
void TForm_main::close_display()
{
    Label_progress->setText(QStringLiteral("..."));
    ProgressBar->setValue(ProgressBar->maximum());
    let_events_run();
    services_.clock.sleep_ms(settle_ms);
    ProgressBar->setValue(0);
    let_events_run();
    services_.clock.sleep_ms(settle_ms);
}

void TForm_main::end_command(bool dongle_road)
{
    // Restarts the runner only if begin_command stopped it.
    if (dongle_road)
        start_runner(false);
    set_command_buttons_enabled(true);
    busy_ = false;
    emit command_finished();
    // A close asked for during the command runs now, queued so that it happens after this handler
    // has returned.
    if (close_requested_) {
        close_requested_ = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

bool TForm_main::detector_answers(MSP430_bootloader& memory, const char* label)
{
    // Each check advances the bar by one step.
    ProgressBar->setValue(ProgressBar->value() + 1);
    Label_progress->setText(utf8(label));
    let_events_run();
    services_.clock.sleep_ms(settle_ms);
    std::int32_t info = 0;
    std::int32_t value = 0;
    // Fails when get_info reports an error or when either info or value comes back as zero.
    if (memory.get_info(info, value) != OK || info == 0 || value == 0) {
        services_.dialogs.message(utf8(no_detector_text));
        return false;
    }
    return true;
}

// --- read ----------------------------------------------------------------------------------

void TForm_main::Button_read_krv58Click()
{
    if (busy_)
        return;
    // Unlike a write, a read starts without letting events run first.
    const bool dongle = begin_command(read_progress_max, false);
    try {
        std::unique_ptr<MSP430_bootloader> own;
        // On the panel road the provider keeps ownership of the accessor; on the dongle road own
        // holds it and frees it at the end of the scope.
        MSP430_bootloader* memory = dongle ? nullptr : panel_provider_->panel_accessor();
        if (dongle) {
            own = new_dongle_accessor();
            memory = own.get();
            // A failed open shows the message but does not return: the is_open check below skips
            // the read, and close_display and end_command still run.
            if (!memory->open(dongle_device))
                services_.dialogs.message(utf8(dongle_not_found_text));
        }
        KRV58_procedures procedures(memory);
        procedures.set_ignore_crc(model_.checked("CheckBox_ignore_crc"));
        Label_progress->setText(QStringLiteral("Odczyt: komunikacja z donglem USB"));
        let_events_run();
        if (memory->is_open())
            read_detector(*memory, procedures);
        close_display();
    } catch (...) {
        // Buttons, busy_ and the runner are restored before the exception goes on unchanged.
        end_command(dongle);
        throw;
    }
    end_command(dongle);
}

void TForm_main::read_detector(MSP430_bootloader& memory, KRV58_procedures& procedures)
{
    if (!detector_answers(memory, "Odczyt: komunikacja z czujką KRV58"))
        return;
    Widget_progress progress(ProgressBar, Label_progress);
    // The progress object lives on the stack, so it is detached before any return.
    procedures.set_progress_controls(&progress);
    const bool read = procedures.read_config();
    procedures.set_progress_controls(nullptr);
    if (!read) {
        services_.dialogs.message(QString::fromStdString(procedures.error_text()));
        return;
    }
    // A good read fills the model, copies the advanced values to the configuration page and
    // enables that page.
    decode_config(model_, procedures.config());
    model_.copy_advanced_to_configuration();
    model_.show_addresses_on_address_page();
    model_.set_configuration_page_enabled(true);
    ScrollBox_config->widget()->setEnabled(true);
    show_temperatures(procedures);
    show_dirt(procedures);
}

void TForm_main::show_temperatures(KRV58_procedures& procedures)
{
    if (procedures.read_temperatures() != 0) {
        paint_text(Label_T1, QStringLiteral("T1 = ???"), Qt::red);
        paint_text(Label_T2, QStringLiteral("T2 = ???"), Qt::red);
        return;
    }
    const double t1 = procedures.T1_celsius();
    const double t2 = procedures.T2_celsius();
    paint_text(Label_T1, QString::asprintf("T1 = %.1f°C", t1), Qt::black);
    paint_text(Label_T2, QString::asprintf("T2 = %.1f°C", t2), Qt::black);
    // Ticking the ignore box skips the plausibility check. Implausible values are repainted red
    // with their text kept.
    if (!model_.checked("CheckBox_ignore_temperature") && !readings::temperatures_plausible(t1, t2)) {
        paint_text(Label_T1, Label_T1->text(), Qt::red);
        paint_text(Label_T2, Label_T2->text(), Qt::red);
        services_.dialogs.message(utf8(bad_temperature_text));
    }
}

void TForm_main::show_dirt(KRV58_procedures& procedures)
{
    // When dust reading is off or fails, both bars go to zero. When dirt_position yields nothing,
    // they keep their previous value.
    if (!model_.checked("CheckBox_read_dust") || procedures.read_dust() != 0) {
        ProgressBar_dirt->setValue(0);
        ProgressBar_dirt2->setValue(0);
        return;
    }
    const KRV58_flash_config& c = procedures.config();
    if (const auto position = readings::dirt_position(procedures.dust(), c.U0, c.UR, c.URC)) {
        // A bar holds 0..100; a reading past UR shows full.
        const int shown = std::clamp(*position, 0, 100);
        ProgressBar_dirt->setValue(shown);
        ProgressBar_dirt2->setValue(shown);
    }
}

// --- write ---------------------------------------------------------------------------------

void TForm_main::Button_write_krv58Click()
{
    if (busy_)
        return;
    // A write lets events run once before starting, so the disabled buttons repaint.
    const bool dongle = begin_command(write_progress_max, true);
    try {
        std::unique_ptr<MSP430_bootloader> own;
        MSP430_bootloader* memory = dongle ? nullptr : panel_provider_->panel_accessor();
        if (dongle) {
            own = new_dongle_accessor();
            memory = own.get();
        }
        // The write opens the device on both roads, unlike the read.
        const bool opened = memory->open(dongle_device);
        KRV58_procedures procedures(memory);
        procedures.set_ignore_crc(model_.checked("CheckBox_ignore_crc"));
        Label_progress->setText(QStringLiteral("Zapis: komunikacja z donglem USB"));
        if (!opened)
            services_.dialogs.message(utf8(dongle_not_found_text));
        else if (detector_answers(*memory, "Zapis: komunikacja z czujką KRV58"))
            write_detector(procedures);
        close_display();
    } catch (...) {
        end_command(dongle);
        throw;
    }
    end_command(dongle);
}

void TForm_main::write_detector(KRV58_procedures& procedures)
{
    Widget_progress progress(ProgressBar, Label_progress);
    procedures.set_progress_controls(&progress);
    // The detector's current configuration is read first, so the merge starts from its values; if
    // that read fails, nothing is written.
    if (!procedures.read_config()) {
        procedures.set_progress_controls(nullptr);
        services_.dialogs.message(QString::fromStdString(procedures.error_text()));
        return;
    }
    merge_page_into(procedures);
    const bool written = procedures.write_config();
    // The progress object is detached whether or not the write succeeded.
    procedures.set_progress_controls(nullptr);
    if (!written)
        services_.dialogs.message(QString::fromStdString(procedures.error_text()));
}

void TForm_main::merge_page_into(KRV58_procedures& procedures)
{
    // What is sent depends on which page is shown.
    switch (current_page()) {
    case Editor_page::advanced:
        procedures.set_config(encoded_for_write(model_));
        break;
    case Editor_page::address: {
        // Only the two addresses change; everything else stays as read.
        const int a1 = model_.item_index("ComboBox_address_1_3");
        const int a2 = model_.item_index("ComboBox_address_2_3");
        // An index of 0 or less, including -1 for no selection, sends 0; an index of 5 sends 5.
        procedures.set_A1(std::uint8_t(a1 >= 1 ? a1 : 0));
        procedures.set_A2(std::uint8_t(a2 >= 1 ? a2 : 0));
        break;
    }
    case Editor_page::configuration:
    default:
        // The settings the configuration page does not show stay as read.
        decode_config(model_, procedures.config());
        model_.copy_configuration_to_advanced();
        procedures.set_config(encoded_for_write(model_));
        break;
    }
}

} // namespace kw
