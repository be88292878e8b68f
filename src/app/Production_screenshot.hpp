#pragma once
#include <QString>

namespace kw {

class TForm_main;

namespace automation {

// Opens the production window from the main window as the operator does, lets the
// runner work on the detector in the dongle for a moment, saves a picture of the
// window to path and closes it. Prints "saved PATH" or "FAILED PATH"; false when no
// picture was saved.
bool save_production_window(TForm_main& main, const QString& path);

} // namespace automation
} // namespace kw
