#pragma once
#include "widgets/Dialogs.hpp"

#include <QPointer>
#include <QWidget>
#include <memory>

class QFileDialog;

namespace kw {

// The program's dialogs: QMessageBox and QFileDialog over a parent window.
class Qt_dialogs final : public Dialogs {
public:
    explicit Qt_dialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void set_parent(QWidget* parent) { parent_ = parent; }

    void message(const QString& text) override;
    bool question(const QString& text) override;
    bool titled_question(const QString& title, const QString& text) override;
    std::optional<QString> open_file_name(const File_dialog_request& request) override;
    std::optional<QString> save_file_name(const File_dialog_request& request) override;

    // The file dialog as the program shows it (also for its picture).
    static std::unique_ptr<QFileDialog> make_file_dialog(QWidget* parent, const File_dialog_request& request,
                                                         bool save);

private:
    std::optional<QString> run_file_dialog(const File_dialog_request& request, bool save);

    QPointer<QWidget> parent_;
};

} // namespace kw
