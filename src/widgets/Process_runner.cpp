#include "widgets/Process_runner.hpp"

#include "widgets/Exception_guard.hpp"
#include "platform/Clock.hpp"
#include "production/Process_control.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <utility>

namespace kw {

namespace {

// The report's message box must not open inside an update: the runner waits for the
// update, and a command started from the box's own event loop would wait for the runner.
void report_later(const QString& message, const QString& where)
{
    QMetaObject::invokeMethod(
        qApp, [message, where] { Exception_guard::report(message, where); }, Qt::QueuedConnection);
}

template <typename F>
void guarded(const char* where, F&& body)
{
    try {
        std::forward<F>(body)();
    } catch (...) {
        report_later(Exception_guard::current_message(), QString::fromLatin1(where));
    }
}

} // namespace

Process_runner::Process_runner(Process_control& control, Clock& clock, Runner_lamps lamps,
                               Process_runner_view* view, QObject* parent)
    : QThread(parent), control_(control), clock_(clock), lamps_(std::move(lamps)), view_(view)
{
    // The toolkit gives the thread this name when it starts (seen by debuggers).
    setObjectName(QString::fromLatin1(thread_name));
}

Process_runner::~Process_runner()
{
    stop_and_wait();
}

void Process_runner::stop_and_wait()
{
    request_termination();
    if (!isRunning() && !isFinished())
        return; // never started
    // The runner may be blocked handing us an update: serve exactly those calls (they
    // see the termination request and return at once) until its thread has ended.
    while (!wait(QDeadlineTimer(5)))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    const std::lock_guard<std::mutex> last_turn(turn_);
}

Process_runner::Lamp_colours Process_runner::bright_phase(int dongle_state, int detector_state)
{
    if (dongle_state != 2)
        return {lamp_colour::red, lamp_colour::grey};
    return {lamp_colour::bright_green, detector_state == 2 ? lamp_colour::bright_green : lamp_colour::red};
}

Process_runner::Lamp_colours Process_runner::dark_phase(int dongle_state, int detector_state)
{
    if (dongle_state != 2)
        return {lamp_colour::dark_red, std::nullopt};
    return {lamp_colour::green, detector_state == 2 ? lamp_colour::green : lamp_colour::red};
}

void Process_runner::paint(const Lamp_colours& colours)
{
    if (lamps_.dongle_lamp)
        lamps_.dongle_lamp->set_colour(colours.dongle);
    if (lamps_.detector_lamp && colours.detector)
        lamps_.detector_lamp->set_colour(*colours.detector);
}

void Process_runner::run()
{
    while (!termination_requested())
        run_runner_pass(control_, clock_, *this, &stop_);
    // Publishes this thread's last writes to the thread that waits for its end.
    const std::lock_guard<std::mutex> last_turn(turn_);
}

void Process_runner::cycle(Process_control& control)
{
    const std::lock_guard<std::mutex> turn(turn_);
    try {
        control.cycle();
    } catch (...) {
        // Shown on the user-interface thread by the next update.
        cycle_failure_ = Exception_guard::current_message();
    }
}

void Process_runner::call_on_ui_thread(const char* method)
{
    // The runner object lives on the user-interface thread, so a blocking queued call
    // on it runs there while this thread waits. By name, not by member pointer: that
    // one would be read from this thread's stack on the other thread, an ordering
    // ThreadSanitizer cannot see through the toolkit's own hand-over.
    QMetaObject::invokeMethod(this, method, Qt::BlockingQueuedConnection);
}

void Process_runner::run_update_1()
{
    if (termination_requested())
        return;
    const std::lock_guard<std::mutex> turn(turn_);
    guarded("process_runner update 1", [this] {
        if (!cycle_failure_.isEmpty())
            report_later(std::exchange(cycle_failure_, {}), QStringLiteral("process_runner cycle"));
        paint(bright_phase(control_.dongle_state(), control_.detector_state()));
        if (lamps_.dongle_label)
            lamps_.dongle_label->setText(QString::fromStdString(control_.dongle_text()));
        if (lamps_.detector_label)
            lamps_.detector_label->setText(QString::fromStdString(control_.detector_text()));
        if (view_)
            view_->update_1(control_);
    });
}

void Process_runner::run_update_2()
{
    if (termination_requested())
        return;
    const std::lock_guard<std::mutex> turn(turn_);
    guarded("process_runner update 2", [this] {
        if (view_)
            view_->update_2(control_, *this);
        if (control_.detector_flags().new_detector()) {
            // Acknowledged even when the greeting failed, so it is not repeated forever.
            guarded("process_runner new detector", [this] {
                if (view_)
                    view_->new_detector(control_, *this);
            });
            control_.detector_flags().acknowledge();
        }
        paint(dark_phase(control_.dongle_state(), control_.detector_state()));
    });
}

} // namespace kw
