// The background runner: one control cycle, then two updates handed to the
// user-interface thread, with the described pauses; lamps blink; a new detector is
// greeted once; stopping never deadlocks. Also run under ThreadSanitizer.
#include "support/Recording_memory.hpp"
#include "widgets/Exception_guard.hpp"
#include "widgets/Lamp.hpp"
#include "platform/Clock.hpp"
#include "support/Recording_context.hpp"
#include "production/Process_control.hpp"
#include "widgets/Process_runner.hpp"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace kw {
namespace {

using test::Recorded_road;
using test::Recording_memory;

struct Recording_view final : Process_runner_view {
    int update_1_calls = 0;
    int update_2_calls = 0;
    int greetings = 0;
    std::vector<QColor> bright_dongle; // the dongle lamp as update 1 left it
    std::vector<QColor> bright_detector;
    int stop_in_update_2 = 0;    // ask the runner to end in this update 2 (counted from 1)
    bool stop_on_greeting = false;
    int throw_in_update_2 = 0; // this update 2 (counted from 1) throws
    std::vector<int> progress_positions; // of the runner's progress buffer, seen on this thread
    std::vector<std::string> progress_labels;
    Lamp* dongle = nullptr;
    Lamp* detector = nullptr;

    void update_1(const Process_control&) override
    {
        ++update_1_calls;
        bright_dongle.push_back(dongle->brush_colour());
        bright_detector.push_back(detector->brush_colour());
    }
    void update_2(Process_control&, const Process_runner& runner) override
    {
        ++update_2_calls;
        progress_positions.push_back(runner.progress().position());
        progress_labels.push_back(runner.progress().label());
        if (update_2_calls == stop_in_update_2)
            const_cast<Process_runner&>(runner).request_termination();
        if (update_2_calls == throw_in_update_2)
            throw std::logic_error("window update failed");
    }
    void new_detector(Process_control&, Process_runner& runner) override
    {
        ++greetings;
        if (stop_on_greeting)
            runner.request_termination();
    }
};

class Process_runner_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.dongle = &dongle_lamp;
        view.detector = &detector_lamp;
    }

    void TearDown() override
    {
        if (runner)
            runner->stop_and_wait();
        Exception_guard::set_reporter({});
    }

    void start(bool production = false, const Process_plan& plan = {})
    {
        if (runner)
            runner->stop_and_wait();
        runner.reset();
        control = std::make_unique<Process_control>(
            production, [this](std::int32_t) { return std::make_unique<Recording_memory>(road); }, context);
        control->assign_plan(plan);
        runner = std::make_unique<Process_runner>(
            *control, clock, Runner_lamps{&dongle_lamp, &detector_lamp, &dongle_label, &detector_label}, &view);
        control->procedures().set_progress_controls(&runner->progress());
        runner->start();
    }

    // Serves the runner's updates until the condition holds (or gives up after 30 s).
    template <typename F>
    bool serve_until(F condition)
    {
        return QTest::qWaitFor(condition, 30000);
    }
    bool runner_ends() { return serve_until([this] { return runner->isFinished(); }); }

    // The dongle road the runner's accessors share, a detector plugged in.
    std::shared_ptr<Recorded_road> road = std::make_shared<Recorded_road>();
    Virtual_clock clock;
    test::Recording_context context;
    Lamp dongle_lamp;
    Lamp detector_lamp;
    QLabel dongle_label;
    QLabel detector_label;
    Recording_view view;
    std::unique_ptr<Process_control> control;
    std::unique_ptr<Process_runner> runner;
};

TEST(Process_runner_lamps, blink_phases_follow_the_states)
{
    struct Case {
        int dongle, detector;
        QColor bright_dongle;
        std::optional<QColor> bright_detector;
        QColor dark_dongle;
        std::optional<QColor> dark_detector;
    };
    const Case cases[] = {
        {1, 1, lamp_colour::red, lamp_colour::grey, lamp_colour::dark_red, std::nullopt},
        {1, 2, lamp_colour::red, lamp_colour::grey, lamp_colour::dark_red, std::nullopt},
        {2, 1, lamp_colour::bright_green, lamp_colour::red, lamp_colour::green, lamp_colour::red},
        {2, 2, lamp_colour::bright_green, lamp_colour::bright_green, lamp_colour::green, lamp_colour::green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dongle " << c.dongle << ", detector " << c.detector);
        const auto bright = Process_runner::bright_phase(c.dongle, c.detector);
        const auto dark = Process_runner::dark_phase(c.dongle, c.detector);
        EXPECT_EQ(bright.dongle, c.bright_dongle);
        EXPECT_EQ(bright.detector, c.bright_detector);
        EXPECT_EQ(dark.dongle, c.dark_dongle);
        EXPECT_EQ(dark.detector, c.dark_detector);
    }
}

TEST_F(Process_runner_test, a_pass_paints_bright_then_dark_and_sets_the_status_labels)
{
    view.stop_in_update_2 = 1;
    start();
    ASSERT_TRUE(runner_ends());
    ASSERT_EQ(view.update_1_calls, 1);
    EXPECT_EQ(view.bright_dongle[0], lamp_colour::bright_green);
    EXPECT_EQ(view.bright_detector[0], lamp_colour::bright_green);
    EXPECT_EQ(dongle_lamp.brush_colour(), lamp_colour::green);
    EXPECT_EQ(dongle_lamp.pen_colour(), lamp_colour::green);
    EXPECT_EQ(detector_lamp.brush_colour(), lamp_colour::green);
    EXPECT_EQ(dongle_label.text(), QStringLiteral("DONGLE KRV58 PODŁĄCZONY"));
    EXPECT_EQ(detector_label.text(), QStringLiteral("CZUJKA KRV58 PODŁĄCZONA"));
}

TEST_F(Process_runner_test, a_missing_dongle_blinks_red_and_greys_the_detector_lamp)
{
    road->dongle = false;
    view.stop_in_update_2 = 2;
    start();
    ASSERT_TRUE(runner_ends());
    EXPECT_EQ(view.bright_dongle, (std::vector<QColor>{lamp_colour::red, lamp_colour::red}));
    EXPECT_EQ(view.bright_detector, (std::vector<QColor>{lamp_colour::grey, lamp_colour::grey}));
    EXPECT_EQ(dongle_lamp.brush_colour(), lamp_colour::dark_red);
    EXPECT_EQ(detector_lamp.brush_colour(), lamp_colour::grey);
    EXPECT_EQ(dongle_label.text(), QStringLiteral("DONGLE KRV58 NIE PODŁĄCZONY"));
    EXPECT_EQ(detector_label.text(), QStringLiteral("CZUJKA KRV58 NIE PODŁĄCZONA"));
}

TEST_F(Process_runner_test, a_pass_waits_more_than_10_250_and_250_ms_in_one_sleep_each_and_a_stop_ends_it)
{
    view.stop_in_update_2 = 2;
    start();
    ASSERT_TRUE(runner_ends());
    // The cycle itself waits for nothing on this road: every wait is a pause of the loop.
    // The stop asked for in the second pass's update 2 spares its last wait.
    EXPECT_EQ(clock.waits(), (std::vector<std::uint32_t>{11, 251, 251, 11, 251}));
}

TEST_F(Process_runner_test, a_detector_is_greeted_once_also_across_restarts)
{
    start();
    ASSERT_TRUE(serve_until([this] { return view.update_2_calls >= 4; }));
    EXPECT_EQ(view.greetings, 1);

    start(); // a fresh control and runner: the same detector is no news
    const int before = view.update_2_calls;
    ASSERT_TRUE(serve_until([&] { return view.update_2_calls >= before + 3; }));
    EXPECT_EQ(view.greetings, 1);

    road->detector->set_plugged(false);
    ASSERT_TRUE(serve_until([&] { return detector_label.text() == QStringLiteral("CZUJKA KRV58 NIE PODŁĄCZONA"); }));
    // One missing answer is no new detector; taken out for a few cycles it is.
    ASSERT_TRUE(serve_until([&] { return !context.detector_flags().seen(); }));
    road->detector->set_plugged(true);
    ASSERT_TRUE(serve_until([this] { return view.greetings == 2; }));
    EXPECT_TRUE(context.detector_flags().acknowledged());
}

TEST_F(Process_runner_test, the_greeting_may_end_the_runner_which_then_stops_at_once)
{
    view.stop_on_greeting = true;
    start();
    ASSERT_TRUE(runner_ends());
    EXPECT_EQ(view.greetings, 1);
    EXPECT_EQ(view.update_2_calls, 1);
    runner->stop_and_wait();
    EXPECT_TRUE(runner->isFinished());
}

TEST_F(Process_runner_test, stopping_while_an_update_is_due_neither_deadlocks_nor_runs_it)
{
    start();
    // Not serving events: the runner finishes its first cycle and then waits for us.
    while (road->count(Recorded_road::Op::open) == 0)
        std::this_thread::yield();
    runner->stop_and_wait();
    EXPECT_TRUE(runner->isFinished());
    EXPECT_EQ(view.update_1_calls, 0);
    EXPECT_EQ(view.update_2_calls, 0);
}

TEST_F(Process_runner_test, the_thread_is_named_process_runner)
{
    view.stop_in_update_2 = 1;
    start();
    ASSERT_TRUE(runner_ends());
    EXPECT_TRUE(road->opened_on_thread("process_runner"));
}

TEST_F(Process_runner_test, the_procedures_progress_reaches_the_ui_thread_in_update_2)
{
    Process_plan plan;
    plan.init(false, false, false, false, false, false, false, false, true, false, 1, 600);
    view.stop_in_update_2 = 2;
    Detector_setup erased;
    erased.base = Detector_memory_base::erased;
    road->detector = std::make_shared<Detector_model>(erased);
    start(true, plan); // the second cycle reads the configuration (the first only greets)
    ASSERT_TRUE(runner_ends());
    ASSERT_EQ(view.progress_positions.size(), 2u);
    // 24 read steps after the start position 0; the erased words fail the CRC check.
    EXPECT_EQ(view.progress_positions[1], 24);
    EXPECT_EQ(view.progress_labels[1], "Weryfikacja wartości");
    EXPECT_EQ(runner->progress().maximum(), std::optional<int>(Process_control::read_config_progress_max));
}

TEST_F(Process_runner_test, an_exception_in_the_cycle_is_reported_on_the_ui_thread_and_the_runner_goes_on)
{
    std::vector<QString> reports;
    bool on_ui_thread = true;
    Exception_guard::set_reporter([&](const QString& message, const QString&) {
        reports.push_back(message);
        on_ui_thread = on_ui_thread && QThread::currentThread() == qApp->thread();
    });
    road->open_throws = true;
    view.stop_in_update_2 = 2;
    start();
    ASSERT_TRUE(runner_ends());
    // Shown after the update that found it, never inside it.
    ASSERT_TRUE(serve_until([&] { return !reports.empty(); }));
    EXPECT_EQ(reports[0], QStringLiteral("dongle driver failed"));
    EXPECT_TRUE(on_ui_thread);
    EXPECT_EQ(view.update_2_calls, 2);
}

TEST_F(Process_runner_test, an_exception_in_an_update_is_reported_after_it_and_the_runner_goes_on)
{
    std::vector<QString> reports;
    Exception_guard::set_reporter([&](const QString& message, const QString&) { reports.push_back(message); });
    view.throw_in_update_2 = 1;
    view.stop_in_update_2 = 3;
    start();
    ASSERT_TRUE(runner_ends());
    ASSERT_TRUE(serve_until([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, (std::vector<QString>{QStringLiteral("window update failed")}));
    EXPECT_EQ(view.update_2_calls, 3);
}

} // namespace
} // namespace kw
