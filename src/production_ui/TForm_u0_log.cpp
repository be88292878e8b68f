// The production log of the window: each production run follows its detectors and
// appends one record per finished detector to the file named in Edit_log_file.
#include "widgets/Dialogs.hpp"
#include "production/File_crc32.hpp"
#include "production_ui/TForm_u0.hpp"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace kw {

namespace {
const QColor log_ok_colour{0, 0, 0};
const QColor log_failure_colour{255, 0, 0};
constexpr const char* modified_mark = "*";
} // namespace

void TForm_u0::Button_log_fileClick()
{
    const QString current = Edit_log_file->text().trimmed();
    const File_dialog_request request{QStringLiteral("Dziennik produkcji (*.csv *.jsonl);;Wszystkie pliki (*.*)"),
                                      QStringLiteral("csv"),
                                      current.isEmpty() ? QString() : QFileInfo(current).absolutePath()};
    if (const auto path = dialogs_.save_file_name(request))
        Edit_log_file->setText(*path);
}

void TForm_u0::begin_run()
{
    tracker_ = Detector_tracker{};
    logged_ = 0;
    run_open_ = true;
    log_.close();
    const QString path = Edit_log_file->text().trimmed();
    if (path.isEmpty()) {
        show_log_state(QString(), false);
        return;
    }
    std::string message;
    if (!log_.open(path.toStdString(), message)) {
        const QString text = QStringLiteral("Nie można otworzyć dziennika produkcji %1: %2. Produkcja bez dziennika.")
                                 .arg(path, QString::fromStdString(message));
        show_log_state(text, true);
        dialogs_.message(text);
        return;
    }
    if (CheckBox_write_config->isChecked())
        stamp_config_file();
    show_log_state(QStringLiteral("Dziennik produkcji: %1").arg(path), false);
}

void TForm_u0::stamp_config_file()
{
    // The settings written come from the editor: a file loaded into it and left
    // unchanged is named with its CRC, a changed one with its mark and no CRC.
    const Editor_file_info file = main_.editor_file();
    const QString& name = file.name;
    if (name.isEmpty())
        return;
    const bool modified = file.modified;
    std::uint32_t crc = 0;
    if (!modified && file_crc32(file.path.toStdString(), crc))
        log_.set_config_file(name.toStdString(), crc);
    else
        log_.set_config_file((modified ? name + QLatin1String(modified_mark) : name).toStdString(), std::nullopt);
}

void TForm_u0::end_run(const Process_control* control)
{
    if (!run_open_)
        return;
    if (auto result = tracker_.stop(control))
        record(*result);
    run_open_ = false;
    log_.close();
}

void TForm_u0::record(const Detector_result& result)
{
    emit detector_finished(result);
    if (!log_.is_open())
        return;
    std::string message;
    if (!log_.append(result, message)) {
        show_log_state(QStringLiteral("Błąd zapisu dziennika produkcji: %1").arg(QString::fromStdString(message)), true);
        return;
    }
    ++logged_;
    show_log_state(QStringLiteral("Zapisano w dzienniku produkcji: %1").arg(logged_), false);
}

void TForm_u0::show_log_state(const QString& text, bool failure)
{
    Label_log_state->setText(text);
    QPalette palette = Label_log_state->palette();
    palette.setColor(QPalette::WindowText, failure ? log_failure_colour : log_ok_colour);
    Label_log_state->setPalette(palette);
}

} // namespace kw
