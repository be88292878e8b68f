/*
 * Builds the application in dependency order: the debug log, the exception reporter, the history,
 * then the device platform, either real USB through hidapi or a simulator built from a scene. The
 * main window and its child windows follow only if the platform succeeded, and they share one
 * clock, context and dialogs. A scene that fails to load leaves its message in error_ and creates
 * no windows. The destructor stops the monitor and destroys the windows before the remaining
 * members go.
 */
#include "app/Program.hpp"

#include "widgets/Exception_guard.hpp"
#include "app/Exception_report.hpp"
#include "hid/Hidapi_platform.hpp"
#include "history/History.hpp"
#include "app/Loop_module_window_setup.hpp"
#include "history_ui/TForm_history.hpp"
#include "loopmodule/TForm_tov.hpp"
#include "memory/MSP430_bootloader_USB.hpp"
#include "app/Panel_window_setup.hpp"
#include "panel/TForm_wel.hpp"
#include "platform/Clock.hpp"
#include "production_ui/TForm_u0.hpp"
#include "sim/Sim_platform.hpp"

#include <QCoreApplication>
#include <cstdio>

namespace kw {

Program::Program(const Launch_options& options, Dialogs* dialogs)
    : clock_(std::make_unique<Real_clock>()), dialogs_(dialogs ? dialogs : &qt_dialogs_)
{
    // A debug log that will not open is reported on stderr, and start-up goes on.
    if (!options.debug_log_path.isEmpty() && !context_.log().open_file(options.debug_log_path.toStdString()))
        std::fprintf(stderr, "kestrelwizard: cannot open the debug log %s\n", qPrintable(options.debug_log_path));
    exception_report_ = std::make_unique<Exception_report>(QString(), [this](const QString& text) {
        dialogs_->message(text);
    });
    // The global reporter holds a raw pointer into exception_report_, which is why the destructor
    // clears it.
    Exception_guard::set_reporter([report = exception_report_.get()](const QString& message, const QString& where) {
        report->report(message, where);
    });
    make_history(options);
    if (make_platform(options))
        make_windows(options);
}

// A history that cannot be kept is told once; the work on the detectors goes on.
void Program::make_history(const Launch_options& options)
{
    // An empty history path selects default_history_path().
    const std::filesystem::path path = options.history_path.isEmpty()
                                           ? default_history_path()
                                           : std::filesystem::path(options.history_path.toStdString());
    history_ = std::make_unique<History>(path, station_name(), [this](const std::string& reason) {
        dialogs_->message(QString::fromUtf8("Nie można zapisać historii czujek (%1). Praca z czujką trwa dalej, "
                                            "bez zapisu w historii.")
                              .arg(QString::fromStdString(reason)));
    });
}

Program::~Program()
{
    // The monitor talks to the devices: stop it before they go.
    if (form_main_)
        form_main_->stop_runner();
    // The windows that hold references to the main window go first, and the main window goes last.
    form_history_.reset();
    form_tov_.reset();
    form_u0_.reset();
    form_wel_.reset();
    form_progress_.reset();
    form_main_.reset();
    // Cleared before exception_report_ is destroyed, so the reporter never points at a freed
    // object.
    Exception_guard::set_reporter({});
}

bool Program::make_platform(const Launch_options& options)
{
    if (!options.simulate) {
        // The real platform has no failure case here.
        platform_ = std::make_unique<Hidapi_platform>(context_.console());
        return true;
    }
    Scene scene;
    std::string problem;
    if (options.scene_path.isEmpty()) {
        scene = default_scene();
    } else if (!load_scene_file(options.scene_path.toStdString(), scene, problem)) {
        // For example "scene.json: " followed by the loader's problem text; make_windows is then
        // skipped.
        error_ = QStringLiteral("%1: %2").arg(options.scene_path, QString::fromStdString(problem));
        return false;
    }
    auto simulator = std::make_unique<Sim_platform>(*clock_);
    // build_scene fills the simulator from the scene, and simulated_ keeps what it returns.
    simulated_ = build_scene(scene, *simulator);
    platform_ = std::move(simulator);
    return true;
}

void Program::make_windows(const Launch_options&)
{
    HID_platform& platform = *platform_;
    Clock& clock = *clock_;
    Context& context = context_;
    Main_window_services services{
        clock,
        context,
        *dialogs_,
        [&platform, &clock, &context](std::int32_t cmpl) -> std::unique_ptr<MSP430_bootloader> {
            return std::make_unique<MSP430_bootloader_USB>(platform, clock, context, cmpl);
        },
        QCoreApplication::arguments().mid(1),
        QString(),
        {},
        history_.get(),
    };
    form_main_ = std::make_unique<TForm_main>(std::move(services));
    // Makes the main window the parent of the Qt dialogs.
    qt_dialogs_.set_parent(form_main_.get());
    form_progress_ = std::make_unique<TForm_progress>();
    // Form_wel, Form_u0 and Form_tov follow here, in that order.
    form_wel_ = make_panel_window(*form_main_, platform, clock, context, *dialogs_);
    form_u0_ = std::make_unique<TForm_u0>(*form_main_, *dialogs_); // registers itself with Form_main
    form_tov_ = make_loop_module_window(*form_main_, platform, clock, context);
    // The database is fetched through the lambda each time it is needed, not once here.
    form_history_ = std::make_unique<TForm_history>([this] { return history_->database(); }, form_main_.get());
    // Shows the given detector's history, then shows the window and raises it.
    form_main_->set_history_window([window = form_history_.get()](const std::string& detector) {
        window->show_detector(detector);
        window->show();
        window->raise();
    });
}

} // namespace kw
