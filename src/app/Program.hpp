#pragma once
#include "app/Launch_options.hpp"
#include "app/TForm_main.hpp"
#include "app/TForm_progress.hpp"
#include "widgets/Qt_dialogs.hpp"
#include "platform/Context.hpp"
#include "sim/Scene.hpp"

#include <memory>

namespace kw {

class Clock;
class Exception_report;
class History;
class HID_platform;
class TForm_u0;
class TForm_tov;
class TForm_wel;
class TForm_history;

// The whole program: the clock, the devices (USB through hidapi, or the simulator),
// the dialogs, the unexpected-error report, and the windows in their start-up order.
class Program {
public:
    // dialogs: null for the program's own message boxes and file dialogs.
    explicit Program(const Launch_options& options, Dialogs* dialogs = nullptr);
    ~Program();

    // False when the devices could not be set up (an unreadable scene file); error() says why.
    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }

    TForm_main& main_window() { return *form_main_; }
    TForm_progress& progress_window() { return *form_progress_; }
    TForm_u0* production_window() { return form_u0_.get(); }
    TForm_wel* panel_window() { return form_wel_.get(); }
    TForm_tov* loop_module_window() { return form_tov_.get(); }
    TForm_history* history_window() { return form_history_.get(); }
    Clock& clock() { return *clock_; }
    Context& context() { return context_; }
    HID_platform& platform() { return *platform_; }
    Dialogs& dialogs() { return *dialogs_; }
    History& history() { return *history_; }

private:
    bool make_platform(const Launch_options& options);
    void make_history(const Launch_options& options);
    void make_windows(const Launch_options& options);

    QString error_;
    Context context_; // first made, last gone: every layer below holds on to it
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<HID_platform> platform_;
    Scene_devices simulated_; // keeps the simulated devices alive
    Qt_dialogs qt_dialogs_;
    Dialogs* dialogs_ = nullptr;
    std::unique_ptr<Exception_report> exception_report_;
    std::unique_ptr<History> history_;

    // Created in this order and destroyed in reverse. The panel connection window
    // (Form_wel), the production window (Form_u0) and the loop-module window (Form_tov)
    // are created right after Form_progress, in that order, and registered with
    // Form_main (set_panel_window, set_production_window, set_loop_module_window).
    std::unique_ptr<TForm_main> form_main_;
    std::unique_ptr<TForm_progress> form_progress_;
    std::unique_ptr<TForm_history> form_history_;
    std::unique_ptr<TForm_wel> form_wel_;
    std::unique_ptr<TForm_u0> form_u0_;
    std::unique_ptr<TForm_tov> form_tov_;
};

} // namespace kw
