#pragma once
#include <QString>

namespace kw {

class TForm_main;

// Unattended runs of the real program, for the documentation and the benchmark.
namespace automation {

// Reads the detector, saves a picture of each page to the folder (page-1-address.png,
// page-2-configuration.png, page-3-advanced.png) and of the other windows, checks that
// no text of them is cut (the main window's at sizes from its minimum up; a "CUT" line
// for each), then quits with 0, or 1 when a picture could not be saved or a text is cut.
void take_screenshots(TForm_main& window, const QString& folder);

// Prints the moment the window is shown (shown_epoch_ms=), reads the detector, prints
// the resident memory (rss_kb=), then quits.
void run_bench(TForm_main& window);

// Resident set size of this process in kB, 0 when unknown.
long resident_kb();

} // namespace automation
} // namespace kw
