// Which detector of a production run is finished, and how, followed from the runner's
// second update over a line of simulated detectors.
#include "config/KRV58_flash_config.hpp"
#include "memory/MSP430_bootloader_USB.hpp"
#include "platform/Clock.hpp"
#include "production/Process_control.hpp"
#include "production/Runner_pass.hpp"
#include "production/Detector_tracker.hpp"
#include "sim/Scene.hpp"
#include "sim/Sim_platform.hpp"

#include "support/Recording_context.hpp"
#include <gtest/gtest.h>

namespace kw::test {
namespace {

using S = Process_step;

// The runner's updates as the production window does them: follow, then greet.
class Tracking_updates final : public Runner_updates {
public:
    Tracking_updates(Process_control& control, Detector_tracker& tracker, Clock& clock)
        : control_(control), tracker_(tracker), clock_(clock)
    {
    }
    void update_1() override {}
    void update_2() override
    {
        if (auto result = tracker_.follow(control_, clock_.now_ms()))
            results.push_back(*result);
        if (control_.detector_flags().new_detector())
            control_.detector_flags().acknowledge();
    }
    std::vector<Detector_result> results;

private:
    Process_control& control_;
    Detector_tracker& tracker_;
    Clock& clock_;
};

class Detector_tracker_test : public ::testing::Test {
protected:
    void run_line(std::vector<Detector_setup> line, Process_plan plan, int passes)
    {
        Scene scene;
        scene.dongle.emplace();
        scene.dongle->has_line = true;
        scene.dongle->line = std::move(line);
        devices = build_scene(scene, platform);
        control = std::make_unique<Process_control>(true, platform, clock, context);
        control->assign_plan(plan);
        updates = std::make_unique<Tracking_updates>(*control, tracker, clock);
        for (int i = 0; i < passes; ++i)
            run_runner_pass(*control, clock, *updates);
    }

    static Detector_setup detector(std::uint16_t value, bool ignore_writes = false)
    {
        Detector_setup setup;
        setup.info_value = value;
        setup.faults.ignore_writes = ignore_writes;
        return setup;
    }
    static Process_plan plan_of(std::initializer_list<S> steps, std::int32_t address = 1)
    {
        Process_plan plan;
        plan.init(false, false, false, false, false, false, false, false, false, false, address, 600);
        for (S s : steps)
            plan.set_requested(s, true);
        return plan;
    }

    Virtual_clock clock;
    test::Recording_context context;
    Sim_platform platform{clock};
    Scene_devices devices;
    Detector_tracker tracker;
    std::unique_ptr<Process_control> control;
    std::unique_ptr<Tracking_updates> updates;
};

TEST_F(Detector_tracker_test, EachDetectorIsFinishedOnceAsDoneGivenUpOrTakenOutUnfinished)
{
    // 8 s plugged, 2 s empty: the second one never takes the address and is given up
    // after its third failed write; the third is taken out before its read is done.
    auto pulled = detector(4);
    pulled.faults.unplug_after = 3; // gone in the middle of its configuration read
    run_line({detector(1), detector(2, true), detector(3), pulled}, plan_of({S::read_config, S::write_address}, 9), 80);

    const auto& results = updates->results;
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].outcome, Detector_outcome::ok);
    EXPECT_EQ(results[0].code_text, "0x3e01");
    EXPECT_EQ(results[0].address_after, 9);
    EXPECT_GT(results[0].duration_ms, 0);
    EXPECT_EQ(results[1].outcome, Detector_outcome::failed);
    EXPECT_NE(results[1].message.find("write_address failed 3 times"), std::string::npos) << results[1].message;
    EXPECT_EQ(devices.line[1]->erase_count(krv58::SEG_C), 3u) << "no fourth attempt";
    EXPECT_EQ(results[1].number, 2);
    EXPECT_EQ(results[1].code_text, "0x3e02");
    EXPECT_TRUE(results[1].plan.done(S::read_config));
    EXPECT_FALSE(results[1].plan.done(S::write_address));
    EXPECT_EQ(results[2].outcome, Detector_outcome::ok);
    EXPECT_EQ(results[2].number, 3);
    EXPECT_EQ(results[3].outcome, Detector_outcome::incomplete);
    EXPECT_EQ(results[3].code_text, "0x3e04"); // kept after it has gone
    EXPECT_FALSE(results[3].plan.done(S::read_config));
    EXPECT_EQ(tracker.detectors(), 4);
    EXPECT_FALSE(tracker.stop(control.get(), clock.now_ms()).has_value()); // nothing left in the dongle
}

// With the control once its thread has ended, or without it (the control already
// gone) from the state the last update saw.
class Detector_tracker_stop_test : public Detector_tracker_test, public ::testing::WithParamInterface<bool> {};

TEST_P(Detector_tracker_stop_test, StoppingReportsTheDetectorInTheDongleOnce)
{
    // Greeted, then two failed writes: not yet given up.
    run_line({detector(7, true)}, plan_of({S::read_config, S::write_address}, 9), 3);
    ASSERT_TRUE(updates->results.empty());
    const auto stopped = tracker.stop(GetParam() ? control.get() : nullptr, clock.now_ms());
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ(stopped->outcome, Detector_outcome::stopped);
    EXPECT_EQ(stopped->code_text, "0x3e07");
    EXPECT_EQ(stopped->number, 1);
    EXPECT_TRUE(stopped->plan.done(S::read_config));
    EXPECT_FALSE(stopped->plan.done(S::write_address));
    EXPECT_FALSE(tracker.stop(control.get(), clock.now_ms()).has_value());
}

INSTANTIATE_TEST_SUITE_P(FromControlOrLastUpdate, Detector_tracker_stop_test, ::testing::Bool());

TEST_F(Detector_tracker_test, ADetectorGreetedBeforeTheRunIsFollowedToo)
{
    Scene scene;
    scene.dongle.emplace();
    scene.dongle->detector = detector(5);
    devices = build_scene(scene, platform);
    {
        Process_control monitor(false, platform, clock, context);
        monitor.cycle();
        context.detector_flags().acknowledge();
    }
    control = std::make_unique<Process_control>(true, platform, clock, context);
    control->assign_plan(plan_of({S::read_address}));
    updates = std::make_unique<Tracking_updates>(*control, tracker, clock);
    run_runner_pass(*control, clock, *updates);
    ASSERT_EQ(updates->results.size(), 1u);
    EXPECT_EQ(updates->results[0].outcome, Detector_outcome::ok);
    EXPECT_EQ(updates->results[0].code_text, "0x3e05");
}

} // namespace
} // namespace kw::test
