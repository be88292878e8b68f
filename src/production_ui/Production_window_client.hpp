#pragma once
#include "production/Process_plan.hpp"
#include "widgets/Process_runner.hpp"

#include <QString>
#include <cstdint>

namespace kw {

// What the main window needs of the production window (TForm_u0). The production
// window implements it and registers with TForm_main::set_production_window().
class Production_window_client {
public:
    virtual ~Production_window_client() = default;

    // Starting the runner in production mode: the plan from the window's choices, the
    // lamps and labels it paints, and its share of the two updates (which also shows
    // the procedures' progress from runner.progress() on its own bar).
    virtual Process_plan production_plan() = 0;
    virtual Runner_lamps production_lamps() = 0;
    virtual Process_runner_view& production_view() = 0;
    // "Ignoruj CRC" as the production window shows it is copied to the main window by
    // the window itself; nothing to ask here.

    // Stopping the runner: all thirteen lamps grey.
    virtual void paint_lamps_grey() = 0;

    // The second update of the connection monitor: the program code (Edit_code and
    // Edit_code2 of the main window) and its number, for Label_code and the copies.
    virtual void show_code(const QString& code, const QString& code2, std::int32_t code_number) = 0;
    // Title refresh: "brak pliku", the file name, or the file name with "*".
    virtual void show_file_label(const QString& text) = 0;

    // Button_production ("Prod..."): copy the options, run the production runner and
    // show the window modally; the main window restarts its monitor afterwards.
    virtual void open_production() = 0;
};

} // namespace kw
