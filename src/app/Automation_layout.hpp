#pragma once
#include <QString>

class QWidget;

namespace kw {

class TForm_main;

namespace automation {

// Shows each page of the main window at sizes from its minimum up and prints a line
// "CUT page WIDTHxHEIGHT: ..." for every text that does not fit; true when none did.
// The window keeps the size and page it had.
bool check_main_window_texts(TForm_main& window);

// The same for another window as it is shown now.
bool check_window_texts(QWidget& window, const QString& name);

} // namespace automation
} // namespace kw
