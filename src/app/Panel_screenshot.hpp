#pragma once
#include <QString>

namespace kw {

class TForm_main;

namespace automation {

// Opens the panel window from the main window as the technician does, connects with
// the simulated panel's password, chooses the first address, saves a picture of the
// window to path and hides it again. Prints "saved PATH" or "FAILED PATH"; false when
// no picture was saved.
bool save_panel_window(TForm_main& main, const QString& path, const QString& password = QStringLiteral("1234"));

} // namespace automation
} // namespace kw
