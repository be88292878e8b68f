/*
 * Creates an off-screen QGuiApplication only when the process has none yet, keeping any platform
 * already chosen; the one created here is destroyed with this object.
 */
#include "report/Gui_for_reports.hpp"

#include <QGuiApplication>

namespace kw {

namespace {
int argc_for_qt = 1;
char program_name[] = "kestrel";
char* argv_for_qt[] = {program_name, nullptr};
} // namespace

Gui_for_reports::Gui_for_reports()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    own_ = std::make_unique<QGuiApplication>(argc_for_qt, argv_for_qt);
}

Gui_for_reports::~Gui_for_reports() = default;

} // namespace kw
