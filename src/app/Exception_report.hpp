#pragma once
#include <QDateTime>
#include <QString>
#include <functional>

namespace kw {

// What the program does with an exception that escaped an event handler: it tells
// the user and writes a report for field support; then the program goes on.
class Exception_report {
public:
    // The message names the report file by its full path, and says so when the
    // report could not be written.
    static constexpr const char* unexpected_text = "W aplikacji wystąpił nieoczekiwany wyjątek. ";
    static constexpr const char* saved_text = "Raport został zapisany w pliku %1. ";
    static constexpr const char* not_saved_text = "Nie udało się zapisać raportu w pliku %1. ";
    static constexpr const char* message_text = "Komunikat błędu: ";
    static constexpr const char* file_name = "exception.txt";

    using Show = std::function<void(const QString& text)>;

    // folder: where exception.txt goes (created when missing); empty means the
    // program's data folder. show: how the message reaches the user.
    Exception_report(QString folder, Show show);

    // Appends one report (time, message, where it happened) to exception.txt and
    // shows the message. Never throws.
    void report(const QString& message, const QString& where) noexcept;

    QString report_path() const;
    // What the user is shown.
    static QString shown_text(const QString& report_path, bool saved, const QString& message);
    // The text of one report entry, as appended to the file.
    static QString entry(const QDateTime& time, const QString& message, const QString& where);
    static QString default_folder();

private:
    bool append(const QString& text) const;

    QString folder_;
    Show show_;
    bool reporting_ = false; // a throwing message box must not recurse forever
};

} // namespace kw
