#pragma once
#include <QApplication>
#include <exception>
#include <functional>

namespace kw {

// Runs a handler body and turns any exception that escapes it into one call of the
// reporter, so no exception ever unwinds through the toolkit's own frames.
class Exception_guard {
public:
    using Reporter = std::function<void(const QString& message, const QString& where)>;

    // Process-wide: the application sets it once at start; null shows nothing.
    static void set_reporter(Reporter reporter);
    static void report(const QString& message, const QString& where);
    // The message of the exception being handled (inside a catch block).
    static QString current_message();

    template <typename F>
    static void run(const char* where, F&& body)
    {
        try {
            std::forward<F>(body)();
        } catch (...) {
            report(current_message(), QString::fromUtf8(where));
        }
    }

private:
    static Reporter& reporter();
};

// The application object: catches what an event handler lets escape, reports it
// and goes on.
class Application final : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace kw
