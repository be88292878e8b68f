/*
 * Shows the program's message boxes and file dialogs modally over a parent window held by a
 * guarded pointer, so a parent that has been destroyed leaves the boxes without one. Each call
 * builds its box on the stack and blocks in exec() until it is closed. Both file calls go through
 * the same dialog builder, which outside callers can also use.
 */
#include "widgets/Qt_dialogs.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace kw {

void Qt_dialogs::message(const QString& text)
{
    // The messages carry no title of their own: the application's title stands.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    parent_.data());
    box.exec();
}

bool Qt_dialogs::question(const QString& text)
{
    return titled_question(QApplication::applicationDisplayName(), text);
}

bool Qt_dialogs::titled_question(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent_.data());
    // No is the default, so pressing Enter without choosing answers false, and any result other
    // than Yes also gives false.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> Qt_dialogs::open_file_name(const File_dialog_request& request)
{
    return run_file_dialog(request, false);
}

std::optional<QString> Qt_dialogs::save_file_name(const File_dialog_request& request)
{
    return run_file_dialog(request, true);
}

std::unique_ptr<QFileDialog> Qt_dialogs::make_file_dialog(QWidget* parent, const File_dialog_request& request,
                                                           bool save)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet; opening accepts only an existing file.
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilter(request.filter);
    dialog->setDefaultSuffix(request.default_suffix);
    // An empty directory leaves the dialog at its own starting folder.
    if (!request.directory.isEmpty())
        dialog->setDirectory(request.directory);
    return dialog;
}

std::optional<QString> Qt_dialogs::run_file_dialog(const File_dialog_request& request, bool save)
{
    const auto dialog = make_file_dialog(parent_.data(), request, save);
    // A cancelled dialog, or one accepted with no file selected, gives nullopt; otherwise the
    // first selected file is returned.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

} // namespace kw
