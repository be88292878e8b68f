// Saving the advanced page to a .cfg file and loading one into it.
#include "widgets/Exception_guard.hpp"
#include "widgets/Dialogs.hpp"
#include "app/TForm_main.hpp"
#include "config/Cfg_file.hpp"

#include <QFileInfo>
#include <QLineEdit>
#include <filesystem>

namespace kw {

namespace {

File_dialog_request cfg_dialog(const QString& directory)
{
    return File_dialog_request{QStringLiteral("Pliki konfiguracyjne (*.cfg);;Wszystkie pliki (*.*)"),
                               QStringLiteral("cfg"), directory};
}

std::filesystem::path fs_path(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

// What cannot be a settings file is refused before a byte is read; empty otherwise.
QString refusal_text(const QString& path, Cfg_file_problem problem)
{
    const QString start = QStringLiteral("Plik %1 nie jest plikiem konfiguracyjnym: ").arg(path);
    switch (problem) {
    case Cfg_file_problem::not_a_file: return start + QStringLiteral("to nie jest zwykły plik (folder, urządzenie lub potok).");
    case Cfg_file_problem::too_large:
        return start + QStringLiteral("jest większy niż %1 MB.").arg(max_cfg_file_bytes / (1024 * 1024));
    default: return {};
    }
}

} // namespace

void TForm_main::Button_saveClick()
{
    if (busy_)
        return;
    stop_runner();
    if (const auto path = services_.dialogs.save_file_name(cfg_dialog(last_directory_))) {
        last_directory_ = QFileInfo(*path).absolutePath();
        std::string reason;
        if (!save_cfg_file(model_, fs_path(*path), reason)) {
            // Reported like any unexpected error; the monitor comes back all the same.
            // A failed save leaves the old file whole, and the user is told so.
            Exception_guard::report(QStringLiteral("Nie można zapisać pliku ") + *path + QStringLiteral(": ") +
                                        QString::fromStdString(reason) +
                                        QStringLiteral(". Poprzednia zawartość pliku pozostała bez zmian."),
                                    QStringLiteral("Button_saveClick"));
        }
    }
    start_runner(false);
}

void TForm_main::Button_openClick()
{
    if (busy_)
        return;
    stop_runner();
    if (const auto path = services_.dialogs.open_file_name(cfg_dialog(last_directory_)))
        load_file(*path);
    start_runner(false);
}

void TForm_main::load_file(const QString& path)
{
    last_directory_ = QFileInfo(path).absolutePath();
    const Editor_file_state before = file_state_;
    const QString caption_before = windowTitle();
    file_state_.file_opened(QFileInfo(path).absoluteFilePath().toStdString());
    Edit_file->setText(QString::fromStdString(file_state_.full_path()));
    const QString base = base_caption_.isEmpty() ? QString::fromUtf8(start_caption) : base_caption_;
    setWindowTitle(QString::fromStdString(file_state_.opened_caption(base.toStdString())));

    const Cfg_read_result result = load_cfg_file(model_, fs_path(path));
    if (!result.ok && result.applied == 0) {
        // Nothing was loaded: the editor stays tied to the file it had.
        file_state_ = before;
        Edit_file->setText(QString::fromStdString(file_state_.full_path()));
        setWindowTitle(caption_before);
    } else {
        // The next title refresh takes the loaded state as the unmodified one.
        file_state_.clear_reference();
    }
    if (const QString refusal = refusal_text(path, result.problem); !refusal.isEmpty()) {
        services_.dialogs.message(refusal); // known at once, not an unexpected error
    } else if (!result.ok) {
        Exception_guard::report(QStringLiteral("Nie można odczytać pliku ") + path,
                                QStringLiteral("Button_openClick"));
    }
}

} // namespace kw
