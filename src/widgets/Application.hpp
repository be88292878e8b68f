#pragma once
#include "widgets/Exception_guard.hpp"

#include <QApplication>

namespace kw {

// The application object: catches what an event handler lets escape, reports it
// and goes on. It holds the exception guard's reporter, one per program.
class Application final : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    void set_reporter(Exception_guard::Reporter reporter) { reporter_ = std::move(reporter); }
    void report(const QString& message, const QString& where) const
    {
        if (reporter_)
            reporter_(message, where);
    }

private:
    Exception_guard::Reporter reporter_;
};

} // namespace kw
