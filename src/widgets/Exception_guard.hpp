#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <type_traits>
#include <utility>

namespace kw {

// Runs a handler body and turns any exception that escapes it into one call of the
// reporter, so no exception ever unwinds through the toolkit's own frames.
class Exception_guard {
public:
    using Reporter = std::function<void(const QString& message, const QString& where)>;

    // The reporter is held by the program's application object; null shows nothing,
    // and so does a guard without that object.
    static void set_reporter(Reporter reporter);
    static void report(const QString& message, const QString& where);
    // The message of the exception being handled (inside a catch block).
    static QString current_message();

    template <typename F>
    static void run(const QString& where, F&& body)
    {
        try {
            std::forward<F>(body)();
        } catch (...) {
            report(current_message(), where);
        }
    }
    template <typename F>
    static void run(const char* where, F&& body)
    {
        run(QString::fromUtf8(where), std::forward<F>(body));
    }
};

// Connects a signal to an event handler that runs under the guard, named `where` in
// a report: a member function of the receiver, or a callable taking no arguments.
// Every window connects its handlers through here.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection connect_guarded(Sender* sender, Signal signal, Receiver* receiver, const QString& where,
                                        Handler handler)
{
    return QObject::connect(sender, signal, receiver, [receiver, where, handler] {
        Exception_guard::run(where, [&] {
            if constexpr (std::is_member_function_pointer_v<Handler>)
                (receiver->*handler)();
            else
                handler();
        });
    });
}

template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection connect_guarded(Sender* sender, Signal signal, Receiver* receiver, const char* where,
                                        Handler handler)
{
    return connect_guarded(sender, signal, receiver, QString::fromUtf8(where), std::move(handler));
}

} // namespace kw
