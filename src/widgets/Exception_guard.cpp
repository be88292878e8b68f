#include "widgets/Exception_guard.hpp"

#include <QEvent>
#include <QMetaEnum>

namespace kw {

Exception_guard::Reporter& Exception_guard::reporter()
{
    static Reporter r;
    return r;
}

void Exception_guard::set_reporter(Reporter r)
{
    reporter() = std::move(r);
}

void Exception_guard::report(const QString& message, const QString& where)
{
    if (reporter())
        reporter()(message, where);
}

QString Exception_guard::current_message()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

namespace {
QString describe(QObject* receiver, QEvent* event)
{
    QString where = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QStringLiteral("?");
    if (receiver && !receiver->objectName().isEmpty())
        where += QLatin1Char(' ') + receiver->objectName();
    if (event) {
        const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
        where += QStringLiteral(", event ") + (type ? QString::fromLatin1(type) : QString::number(event->type()));
    }
    return where;
}
} // namespace

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Exception_guard::report(Exception_guard::current_message(), describe(receiver, event));
        return false;
    }
}

} // namespace kw
