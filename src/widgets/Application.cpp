/*
 * Wraps every event delivery in a try block. An exception escaping a handler is turned into a
 * message, described by the receiver's class, object name and event type, passed to the reporter,
 * and the event is treated as unhandled.
 */
#include "widgets/Application.hpp"

#include <QEvent>
#include <QMetaEnum>

namespace kw {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

namespace {
QString describe(QObject* receiver, QEvent* event)
{
    QString where = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QStringLiteral("?");
    if (receiver && !receiver->objectName().isEmpty())
        where += QLatin1Char(' ') + receiver->objectName();
    if (event) {
        // valueToKey returns null for types without a name, such as user event numbers, so the
        // bare number is shown instead.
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
        // current_message rethrows the active exception, so it must be called inside this catch
        // block; returning false reports the event as not handled.
        report(Exception_guard::current_message(), describe(receiver, event));
        return false;
    }
}

} // namespace kw
