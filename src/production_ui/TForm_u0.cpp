#include "production_ui/TForm_u0.hpp"

#include "widgets/Exception_guard.hpp"
#include "widgets/Lamp.hpp"
#include "config/Editor_model.hpp"
#include "widgets/Dialogs.hpp"
#include "config/Editor_unset_settings.hpp"
#include "config/Editor_codec.hpp"
#include "config/KRV58_flash_config.hpp"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QSignalBlocker>
#include <QShowEvent>
#include <QSpinBox>

namespace kw {

namespace {
const QColor code_ok_colour{0, 128, 0};
const QColor code_wrong_colour{255, 0, 0};
const QColor code_unknown_colour{0, 0, 0};

// Every pass of the runner shows the code again, mostly unchanged: a new palette or
// text would make the toolkit redo the label's look each time for nothing.
void set_text_colour(QLabel* label, const QColor& colour)
{
    if (label->palette().color(QPalette::WindowText) == colour)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}
} // namespace

TForm_u0::TForm_u0(Production_window_services& main, Dialogs& dialogs, QSettings* settings, QWidget* parent)
    : QDialog(parent), main_(main), dialogs_(dialogs), settings_(settings)
{
    if (!settings_) {
        own_settings_ = std::make_unique<QSettings>(QStringLiteral("kestrelwizard"), QStringLiteral("production"));
        settings_ = own_settings_.get();
    }
    setObjectName(QStringLiteral("Form_u0"));
    setWindowTitle(QString::fromUtf8(caption));
    setModal(true);
    build();
    load_settings();
    show_counters();
    connect_handlers();
    place_on_screen();
    main_.set_production_window(this);
}

TForm_u0::~TForm_u0()
{
    // A production run painting these controls ends with them.
    if (production_running())
        stop_production();
    end_run(nullptr);
    main_.set_production_window(nullptr);
}

void TForm_u0::connect_handlers()
{
    // Like the original's click events these also run when the state is set by code;
    // the thread box acts only while the window is shown.
    connect_guarded(CheckBox_thread_active, &QCheckBox::toggled, this, "CheckBox_thread_activeClick",
                    &TForm_u0::CheckBox_thread_activeClick);
    connect_guarded(CheckBox_ignore_CRC, &QCheckBox::toggled, this, "CheckBox_ignore_CRCClick",
                    &TForm_u0::CheckBox_ignore_CRCClick);
    connect_guarded(Button_log_file, &QPushButton::clicked, this, "Button_log_fileClick", &TForm_u0::Button_log_fileClick);
    connect_guarded(Button_report, &QPushButton::clicked, this, "Button_reportClick", &TForm_u0::Button_reportClick);
    connect_guarded(Edit_log_file, &QLineEdit::editingFinished, this, "Edit_log_fileExit", &TForm_u0::take_log_path);
    connect_guarded(Edit_station, &QLineEdit::editingFinished, this, "Edit_stationExit", &TForm_u0::save_settings);
    connect_guarded(Edit_operator, &QLineEdit::editingFinished, this, "Edit_operatorExit", &TForm_u0::save_settings);
    connect_guarded(RadioButton_write_adr, &QRadioButton::toggled, this, "RadioButton_write_adrClick",
                    &TForm_u0::lock_config_read);
    connect_guarded(CheckBox_write_config, &QCheckBox::toggled, this, "CheckBox_write_configClick",
                    &TForm_u0::lock_config_read);
}

// A write goes over the configuration read from the detector: while a write box is
// ticked the read box is ticked and cannot be unticked, or the write would wait for ever.
void TForm_u0::lock_config_read()
{
    const bool writes = RadioButton_write_adr->isChecked() || CheckBox_write_config->isChecked();
    if (writes)
        CheckBox_read_config->setChecked(true);
    CheckBox_read_config->setEnabled(!writes);
}

Production_limits TForm_u0::limits() const
{
    Production_limits limits;
    if (CheckBox_limits->isChecked()) {
        limits.u0_min = CSpinEdit_u0_min->value();
        limits.u0_max = CSpinEdit_u0_max->value();
        limits.t_min = CSpinEdit_t_min->value();
        limits.t_max = CSpinEdit_t_max->value();
    }
    if (CheckBox_code->isChecked())
        limits.program_code = CSpinEdit_code->value();
    return limits;
}

// "Auto ADR+1" has no address left for the next detector: the line stops before any
// step runs on it, and that detector counts as not greeted, so a restart with a new
// address greets it again.
void TForm_u0::stop_at_end_of_addresses()
{
    if (Process_control* control = main_.control())
        control->detector_flags().clear();
    stop_reason_ = QStringLiteral("not programmed: the last loop address (%1) was already given")
                       .arg(krv58::address_max);
    {
        const QSignalBlocker quiet(CheckBox_thread_active);
        CheckBox_thread_active->setChecked(false);
    }
    stop_production();
    stop_reason_.clear();
    dialogs_.message(QStringLiteral("Produkcja zatrzymana: wykorzystano ostatni adres (%1). Czujka w gnieździe "
                                    "nie została zaprogramowana. Ustaw nowy adres i uruchom automat ponownie.")
                         .arg(krv58::address_max));
}

void TForm_u0::place_on_screen()
{
    QSize size(client_width, client_height);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(size);
        return;
    }
    // The scroll box carries whatever does not fit on a small screen.
    const QRect available = screen->availableGeometry();
    size = size.boundedTo(available.size());
    resize(size);
    move(available.center() - QPoint(size.width() / 2, size.height() / 2));
}

void TForm_u0::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        shown_ = true; // FormShow
}

void TForm_u0::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        shown_ = false; // FormClose
}

// --- event handlers ---------------------------------------------------------------------

void TForm_u0::CheckBox_thread_activeClick()
{
    if (!shown_)
        return;
    if (CheckBox_thread_active->isChecked())
        start_production();
    else
        stop_production();
}

void TForm_u0::CheckBox_ignore_CRCClick()
{
    // The running control keeps the value it was started with.
    main_.editor().set_checked("CheckBox_ignore_crc", CheckBox_ignore_CRC->isChecked());
}

void TForm_u0::open_production()
{
    if (shown_) {
        raise();
        return;
    }
    CheckBox_ignore_CRC->setChecked(main_.editor().checked("CheckBox_ignore_crc"));
    CheckBox_thread_active->setChecked(true);
    CheckBox_read_config->setChecked(true);
    start_production();
    Edit_code->setText(QString::fromStdString(main_.editor().text(Editor_model::edit_code)));
    Edit_code2->setText(QString::fromStdString(main_.editor().text(Editor_model::edit_code2)));
    exec();
    stop_production();
    main_.start_runner(false);
}

// --- the runner -------------------------------------------------------------------------

bool TForm_u0::production_running() const
{
    const Process_control* control = main_.control();
    return main_.runner() && control && control->production_mode();
}

void TForm_u0::start_production()
{
    stop_production();
    if (!configuration_to_write_is_set())
        return;
    if (!begin_run())
        return;
    main_.start_runner(true);
}

// The configuration write sends the whole advanced page to every detector: production
// does not start while that page holds a start-up placeholder.
bool TForm_u0::configuration_to_write_is_set()
{
    if (!CheckBox_write_config->isChecked())
        return true;
    const auto unset = unset_settings(main_.editor(), Editor_page::advanced);
    if (unset.empty())
        return true;
    const QSignalBlocker quiet(CheckBox_thread_active);
    CheckBox_thread_active->setChecked(false);
    QString text = QString::fromUtf8("Nie uruchomiono produkcji. Zapis konfiguracji z okna wysłałby do czujek "
                                     "ustawienia, których nie odczytano z czujki, nie wczytano z pliku ani nie "
                                     "ustawiono:");
    for (const std::string& name : unset)
        text += QStringLiteral("\n- ") + QString::fromStdString(name);
    text += QString::fromUtf8("\nOdczytaj konfigurację z czujki („Odczytaj z KRV58”) albo wczytaj plik („Odczytaj "
                              "z pliku...”) w oknie głównym, albo wyłącz „Zapis konfiguracji z okna (pliku)”.");
    dialogs_.message(text);
    return false;
}

void TForm_u0::stop_production()
{
    if (production_running()) {
        // Ends the thread first, so the last detector's record comes from the control
        // as the final cycle left it.
        main_.runner()->stop_and_wait();
        end_run(main_.control());
    } else {
        end_run(nullptr);
    }
    main_.stop_runner();
}

// --- Production_window_client -----------------------------------------------------------

Process_plan TForm_u0::production_plan()
{
    Process_plan plan;
    plan.init(RadioButton_read_adr->isChecked(), RadioButton_write_adr->isChecked(),
              RadioButton_read_u0->isChecked(), RadioButton_write_u0->isChecked(),
              RadioButton_read_ur->isChecked(), RadioButton_write_ur->isChecked(),
              CheckBox_read_U0F->isChecked(), CheckBox_read_T->isChecked(), CheckBox_read_config->isChecked(),
              CheckBox_write_config->isChecked(), CSpinEdit_adr->value(), CSpinEdit_ur->value());
    return plan;
}

Runner_lamps TForm_u0::production_lamps()
{
    return Runner_lamps{Shape_dongle, Shape_osd, Label_dev_state, Label_osd_info};
}

Process_runner_view& TForm_u0::production_view()
{
    // The main window asks for the view once its new control exists and before the
    // thread starts: the write step takes the editor's settings from here on.
    encoder_.store(encode_config(main_.editor()));
    if (Process_control* control = main_.control(); control && control->production_mode())
        control->set_config_encoder(&encoder_);
    return *this;
}

void TForm_u0::paint_lamps_grey()
{
    for (Lamp* lamp : lamps())
        lamp->set_colour(lamp_colour::grey);
}

void TForm_u0::show_code(const QString& code, const QString& code2, std::int32_t code_number)
{
    if (Edit_code->text() != code)
        Edit_code->setText(code);
    if (Edit_code2->text() != code2)
        Edit_code2->setText(code2);
    if (code_number != 0 && CheckBox_code->isChecked()) {
        const bool same = CSpinEdit_code->value() == code_number;
        Label_code->setText(same ? QStringLiteral("Kod programu OK")
                                 : QStringLiteral("Kod programu niezgodny z wprowadzonym"));
        set_text_colour(Label_code, same ? code_ok_colour : code_wrong_colour);
    } else {
        Label_code->setText(QStringLiteral("Kod programu nieznany"));
        set_text_colour(Label_code, code_unknown_colour);
    }
}

void TForm_u0::show_file_label(const QString& text)
{
    Label_file->setText(text);
}

} // namespace kw
