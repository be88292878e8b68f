#pragma once
#include <QString>
#include <optional>

namespace kw {

// File dialogs for the configuration files.
struct File_dialog_request {
    QString filter;           // Qt filter text, entries separated by ";;"
    QString default_suffix;   // appended when the name typed has none
    QString directory;        // where the dialog opens, empty for the last place
};

// Every modal question and message the windows show goes through here, so tests
// can read the texts and answer for the user.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A modal message box without a title of its own; returns when dismissed.
    virtual void message(const QString& text) = 0;
    // A modal yes/no question; true for yes.
    virtual bool question(const QString& text) = 0;
    // The same, titled by the window that asks.
    virtual bool titled_question(const QString& title, const QString& text)
    {
        (void)title;
        return question(text);
    }
    // The chosen file, or nullopt when the user cancelled.
    virtual std::optional<QString> open_file_name(const File_dialog_request& request) = 0;
    virtual std::optional<QString> save_file_name(const File_dialog_request& request) = 0;
};

} // namespace kw
