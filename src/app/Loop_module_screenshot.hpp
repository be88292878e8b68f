#pragma once
#include <QString>

namespace kw {

class TForm_main;

namespace automation {

// Opens the loop-module window from the main window as the technician does, reads
// the module's tables and options, saves a picture of the window to path and closes
// it. Prints "saved PATH" or "FAILED PATH"; false when no picture was saved.
bool save_loop_module_window(TForm_main& main, const QString& path);

} // namespace automation
} // namespace kw
