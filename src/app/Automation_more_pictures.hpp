#pragma once
#include <QString>

namespace kw {

class TForm_main;

// The pictures that show the main window in a particular state; each prints "saved
// PATH" or "FAILED PATH" and answers whether it was saved.
namespace automation {

// The advanced page (the top panel and the file line) at the window's minimum size.
bool save_at_minimum_size(TForm_main& window, const QString& path);

// The advanced page scrolled as far down as it goes: it ends at its last control.
bool save_advanced_page_end(TForm_main& window, const QString& path);

// The dialog "Odczytaj z pliku..." opens, over a folder of settings files.
bool save_file_dialog(TForm_main& window, const QString& path);

// The main window reading a detector through the panel (connected by the panel
// window's picture before), with the time left beside its progress bar, and the panel
// window beside it, as one picture. Also checks that no text of the main window is
// cut meanwhile ("CUT" lines). Leaves the main window on the panel road.
bool save_panel_read(TForm_main& window, const QString& path);

} // namespace automation
} // namespace kw
