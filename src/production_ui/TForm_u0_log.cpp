// The production log of the window: each production run follows its detectors and
// appends one record per finished detector to the file named in Edit_log_file. A
// record that cannot be written stops the line and is kept until the log takes it.
#include "widgets/Dialogs.hpp"
#include "history/History_recorder.hpp"
#include "history/Production_visit.hpp"
#include "production/File_crc32.hpp"
#include "production/Production_run.hpp"
#include "production_ui/TForm_u0.hpp"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QTimer>

namespace kw {

namespace {
const QColor log_ok_colour{0, 0, 0};
const QColor log_failure_colour{255, 0, 0};
constexpr const char* edited_mark = " (edited in the window)";
const QString log_path_key = QStringLiteral("log_path");
const QString station_key = QStringLiteral("station");
const QString operator_key = QStringLiteral("operator");

QString seconds_text(std::int64_t ms)
{
    return ms < 0 ? QStringLiteral("-") : QString::number(double(ms) / 1000.0, 'f', 1) + QStringLiteral(" s");
}
} // namespace

void TForm_u0::load_settings()
{
    Edit_log_file->setText(settings_->value(log_path_key).toString());
    Edit_station->setText(settings_->value(station_key, QString::fromStdString(host_name())).toString());
    Edit_operator->setText(settings_->value(operator_key).toString());
}

void TForm_u0::save_settings()
{
    settings_->setValue(log_path_key, Edit_log_file->text().trimmed());
    settings_->setValue(station_key, Edit_station->text().trimmed());
    settings_->setValue(operator_key, Edit_operator->text().trimmed());
}

void TForm_u0::Button_log_fileClick()
{
    const QString current = Edit_log_file->text().trimmed();
    const File_dialog_request request{QStringLiteral("Dziennik produkcji (*.csv *.jsonl);;Wszystkie pliki (*.*)"),
                                      QStringLiteral("csv"),
                                      current.isEmpty() ? QString() : QFileInfo(current).absolutePath()};
    if (const auto path = dialogs_.save_file_name(request)) {
        Edit_log_file->setText(*path);
        take_log_path();
    }
}

// The path counts from the moment it is entered: kept for the next start of the
// program, and a running line writes its next records there.
void TForm_u0::take_log_path()
{
    save_settings();
    if (!run_open_)
        return;
    if (!open_log(Edit_log_file->text().trimmed()))
        stop_line(Label_log_state->text());
}

bool TForm_u0::open_log(const QString& path)
{
    log_.close();
    if (path.isEmpty()) {
        show_log_state(QString(), false);
        return true;
    }
    std::string message;
    if (!log_.open(path.toStdString(), message)) {
        show_log_state(QStringLiteral("Nie można otworzyć dziennika produkcji %1: %2")
                           .arg(path, QString::fromStdString(message)),
                       true);
        return false;
    }
    if (CheckBox_write_config->isChecked())
        stamp_config_file();
    log_.set_run_info(run_info_);
    show_log_state(QStringLiteral("Dziennik produkcji: %1").arg(path), false);
    return write_unlogged();
}

// Records kept after a failed write go out first, in their order.
bool TForm_u0::write_unlogged()
{
    while (!unlogged_.empty()) {
        std::string message;
        if (!log_.append(unlogged_.front(), message)) {
            show_log_state(QStringLiteral("Błąd zapisu dziennika produkcji: %1 (zapisów czekających: %2)")
                               .arg(QString::fromStdString(message))
                               .arg(unlogged_.size()),
                           true);
            return false;
        }
        unlogged_.erase(unlogged_.begin());
        ++logged_;
    }
    return true;
}

bool TForm_u0::begin_run()
{
    tracker_ = Detector_tracker{};
    tracker_.set_limits(limits());
    logged_ = 0;
    Button_report->setEnabled(false); // the report is of this run, once it has a record
    save_settings();
    // One run identifier per start of the line, kept when the log path changes during it.
    run_info_ = production_run_info(Edit_station->text().trimmed().toStdString(),
                                    Edit_operator->text().trimmed().toStdString(), std::chrono::system_clock::now());
    if (!open_log(Edit_log_file->text().trimmed())) {
        // A log the operator asked for that takes no records would lose them all.
        const QSignalBlocker quiet(CheckBox_thread_active);
        CheckBox_thread_active->setChecked(false);
        dialogs_.message(Label_log_state->text() + QStringLiteral(". Produkcja nie została uruchomiona."));
        return false;
    }
    run_open_ = true;
    return true;
}

void TForm_u0::stamp_config_file()
{
    // The settings written come from the editor: a file loaded into it and left
    // unchanged is named with its CRC, a changed one (or none) as edited in the window.
    const Editor_file_info file = main_.editor_file();
    std::uint32_t crc = 0;
    if (!file.name.isEmpty() && !file.modified && file_crc32(file.path.toStdString(), crc))
        log_.set_config_file(file.name.toStdString(), crc);
    else
        log_.set_config_file((file.name + QLatin1String(edited_mark)).trimmed().toStdString(), std::nullopt);
}

void TForm_u0::end_run(const Process_control* control)
{
    if (!run_open_)
        return;
    run_open_ = false; // the line is stopping already: a failed record only stays kept
    if (auto result = tracker_.stop(control, now_ms_)) {
        if (!stop_reason_.isEmpty())
            result->message = stop_reason_.toStdString();
        record(*result);
    }
    log_.close();
}

void TForm_u0::record(const Detector_result& result)
{
    counters_.add(result);
    show_counters();
    emit detector_finished(result);
    record_in_history(result);
    if (!log_.is_open())
        return;
    unlogged_.push_back(result);
    if (!write_unlogged()) {
        stop_line(Label_log_state->text());
        return;
    }
    show_log_state(QStringLiteral("Zapisano w dzienniku produkcji: %1").arg(logged_), false);
}

// Beside the log, never instead of it: a history that cannot be kept says so once its
// own way and the line goes on.
void TForm_u0::record_in_history(const Detector_result& result)
{
    History_recorder* history = main_.history();
    if (!history)
        return;
    // The sequence the log gives this record, after those waiting for it.
    std::optional<std::int64_t> sequence;
    if (log_.is_open())
        sequence = log_.next_sequence() + std::int64_t(unlogged_.size());
    Visit visit = production_visit(result, run_info_, sequence);
    history->record(visit);
    if (visit.id != 0)
        Button_report->setEnabled(true);
}

// Called from the runner's update: the runner is stopped once that update is over.
void TForm_u0::stop_line(const QString& text)
{
    if (!run_open_)
        return;
    if (Process_runner* runner = main_.runner())
        runner->request_termination();
    QTimer::singleShot(0, this, [this, text] {
        {
            const QSignalBlocker quiet(CheckBox_thread_active);
            CheckBox_thread_active->setChecked(false);
        }
        stop_production();
        dialogs_.message(text + QStringLiteral(". Produkcja zatrzymana; zapisy czekają w pamięci i zostaną "
                                               "zapisane po wskazaniu dziennika, do którego można pisać."));
    });
}

void TForm_u0::show_counters()
{
    Label_counters->setText(QStringLiteral("Dobre: %1   Wadliwe: %2   Niekompletne: %3   Razem: %4   "
                                           "Czas na czujkę: średni %5, ostatni %6")
                                .arg(counters_.passed())
                                .arg(counters_.failed())
                                .arg(counters_.incomplete())
                                .arg(counters_.total())
                                .arg(seconds_text(counters_.mean_ms()), seconds_text(counters_.last_ms())));
}

void TForm_u0::show_log_state(const QString& text, bool failure)
{
    Label_log_state->setText(text);
    QPalette palette = Label_log_state->palette();
    palette.setColor(QPalette::WindowText, failure ? log_failure_colour : log_ok_colour);
    Label_log_state->setPalette(palette);
}

} // namespace kw
