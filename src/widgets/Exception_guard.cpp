/*
 * Forwards reporter calls to the running Application and turns the exception currently being
 * handled into message text.
 */
#include "widgets/Exception_guard.hpp"

#include "widgets/Application.hpp"

#include <exception>

namespace kw {

namespace {
Application* application()
{
    // The result is null when no application object exists or it is not an Application;
    // set_reporter and report then do nothing.
    return qobject_cast<Application*>(QCoreApplication::instance());
}
} // namespace

void Exception_guard::set_reporter(Reporter r)
{
    if (Application* app = application())
        app->set_reporter(std::move(r));
}

void Exception_guard::report(const QString& message, const QString& where)
{
    if (Application* app = application())
        app->report(message, where);
}

QString Exception_guard::current_message()
{
    try {
        // Rethrows the active exception to match on its type; any exception not derived from
        // std::exception gets a fixed fallback text.
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("nieznany wyjątek");
    }
}

} // namespace kw
