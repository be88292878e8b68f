#pragma once
#include "widgets/Lamp.hpp"
#include "config/Progress_display.hpp"
#include "platform/Stop_request.hpp"
#include "production/Runner_pass.hpp"

#include <QLabel>
#include <QPointer>
#include <QThread>
#include <mutex>
#include <optional>
#include <string>

namespace kw {

class Clock;
class Process_control;
class Process_runner;

// The lamps and labels the runner paints in every pass, in either mode; each may be
// absent.
struct Runner_lamps {
    QPointer<Lamp> dongle_lamp;
    QPointer<Lamp> detector_lamp;
    QPointer<QLabel> dongle_label;
    QPointer<QLabel> detector_label;
};

// What a mode adds to the two synchronised updates. Every call runs on the
// user-interface thread while the runner thread waits for it, so the control may be
// read (and the plan changed) freely.
class Process_runner_view {
public:
    virtual ~Process_runner_view() = default;
    // After the runner painted the bright blink phase and the status labels.
    virtual void update_1(const Process_control& control) = 0;
    // Progress, program code, caption refresh and value fields.
    virtual void update_2(Process_control& control, const Process_runner& runner) = 0;
    // A detector was plugged in and has not been greeted yet; the runner acknowledges
    // it right after this call.
    virtual void new_detector(Process_control& control, Process_runner& runner) = 0;
};

// The procedures' progress display while they run on the runner thread: it only
// keeps the values, which the second update shows on the user-interface thread.
class Runner_progress final : public Progress_display {
public:
    void set_maximum(int maximum) override { maximum_ = maximum; }
    void set_position(int position) override { position_ = position; }
    void set_label(const std::string& text) override { label_ = text; }
    void process_events() override {} // the runner thread has no events to let run

    std::optional<int> maximum() const { return maximum_; }
    int position() const { return position_; }
    const std::string& label() const { return label_; }

private:
    std::optional<int> maximum_;
    int position_ = 0;
    std::string label_;
};

// The background worker that repeats the runner's pass (src/production/Runner_pass)
// and hands every screen update to the user-interface thread, waiting until it is
// done. It serves the main window as connection monitor and the production window in
// production mode; the view carries what differs between them.
class Process_runner final : public QThread, private Runner_updates {
    Q_OBJECT
public:
    static constexpr const char* thread_name = "process_runner";

    // Created suspended: start() runs it. Neither the control, the clock nor the view is owned.
    Process_runner(Process_control& control, Clock& clock, Runner_lamps lamps, Process_runner_view* view,
                   QObject* parent = nullptr);
    ~Process_runner() override;

    // Hand this to the control's procedures (set_progress_controls) before start().
    Runner_progress& progress() { return progress_; }
    const Runner_progress& progress() const { return progress_; }
    Process_control& control() { return control_; }
    Clock& clock() const { return clock_; }

    // Any thread. The pass under way ends at its next wait (at once when it is in one).
    void request_termination() { stop_.request(); }
    bool termination_requested() const { return stop_.requested(); }

    // User-interface thread: asks the runner to end and blocks until its thread has
    // ended. An update the runner posted meanwhile is let through (it then does
    // nothing), so the two threads never wait for each other.
    void stop_and_wait();

    // The blink phases: bright in update 1, dark in update 2. No detector colour means
    // that lamp keeps what it shows.
    struct Lamp_colours {
        QColor dongle;
        std::optional<QColor> detector;
    };
    static Lamp_colours bright_phase(int dongle_state, int detector_state);
    static Lamp_colours dark_phase(int dongle_state, int detector_state);

protected:
    void run() override;

private:
    // Runner_updates, on the runner thread.
    void cycle(Process_control& control) override;
    void update_1() override { call_on_ui_thread("run_update_1"); }
    void update_2() override { call_on_ui_thread("run_update_2"); }

    Q_INVOKABLE void run_update_1();
    Q_INVOKABLE void run_update_2();
    void call_on_ui_thread(const char* method);
    void paint(const Lamp_colours& colours);

    Process_control& control_;
    Clock& clock_;
    Runner_lamps lamps_;
    Process_runner_view* view_;
    Runner_progress progress_;
    Stop_request stop_;
    QString cycle_failure_; // an exception the cycle threw, until an update reports it
    // Never contended: the blocking hand-over already keeps the two threads apart.
    // Holding it around the cycle and around each update makes that ordering visible
    // to ThreadSanitizer, which cannot see through the toolkit's own synchronisation.
    std::mutex turn_;
};

} // namespace kw
