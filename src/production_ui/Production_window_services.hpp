#pragma once
#include <QString>

namespace kw {

class Editor_model;
class History_recorder;
class Process_control;
class Process_runner;
class Production_window_client;

// The configuration file the editor is tied to, as the last title refresh saw it.
struct Editor_file_info {
    QString name;   // without its folder; empty when no file is tied to the editor
    QString path;
    bool modified = false; // the editor differs from the state the file was loaded in
};

// What the production window needs of the main window, which owns the runner, the
// editor and the configuration file.
class Production_window_services {
public:
    virtual ~Production_window_services() = default;

    virtual Editor_model& editor() = 0;
    // The runner and its control, both null while stopped.
    virtual void start_runner(bool production_mode) = 0;
    virtual void stop_runner() = 0;
    virtual Process_runner* runner() const = 0;
    virtual Process_control* control() const = 0;

    // Caption and file label from the editor's "modified" mark.
    virtual void refresh_title() = 0;
    virtual Editor_file_info editor_file() const = 0;
    // The main window's progress bar, which a production run moves as well.
    virtual void show_progress_position(int position) = 0;

    // Where every finished detector is recorded beside the production log; null: nowhere.
    virtual History_recorder* history() const { return nullptr; }

    // The production window registers here while it exists (null when it goes).
    virtual void set_production_window(Production_window_client* client) = 0;
};

} // namespace kw
