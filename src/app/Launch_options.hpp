#pragma once
#include <QString>
#include <QStringList>

namespace kw {

// What the command line asks for. "/prod" and "/wel" are the operator's switches,
// compared exactly; the "--" options are ours. Anything else is ignored.
struct Launch_options {
    bool production = false;    // "/prod": the production button is shown and enabled
    bool panel = false;         // "/wel": the panel button is enabled
    bool simulate = false;      // --simulate[=SCENE.json]: the built-in simulator instead of USB
    QString scene_path;         // empty: the default scene
    QString debug_log_path;     // --debug-log FILE
    QString history_path;       // --history FILE: the detector history; empty for the user's data folder
    QString screenshot_dir;     // --screenshot DIR: save a picture of each page, then quit
    bool bench = false;         // --bench: print start-up time and memory after a read, then quit
    bool help = false;          // --help
    QStringList problems;       // options given without their value
};

// arguments: the parameters after the program path.
Launch_options parse_launch_options(const QStringList& arguments);

// The operator's switches alone (examined when the main window is first shown).
bool has_switch(const QStringList& arguments, const QString& exact);

QString launch_usage();

} // namespace kw
