/*
 * Tests Production_driver over a Process_control from Control_fixture, driven by a Virtual_clock.
 * The driver's constructor hands the plan, the CMPL setting and the CRC choice to the control. run
 * then loops until the stop flag is set or the driver ends on its own. Each finished detector is
 * reported through on_result and each pass through on_pass.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "Control_fixture.hpp"
#include "platform/Clock.hpp"
#include "production/Production_driver.hpp"

namespace kw::test {
namespace {

using S = Process_step;

class Production_driver_test : public Control_fixture {
protected:
    // Collects every result and sets stop on the passes-th on_pass call, so each test ends after a
    // fixed number of passes.
    std::vector<Detector_result> run(Process_control& control, Production_settings settings, int passes)
    {
        Production_driver driver(control, clock, settings);
        std::vector<Detector_result> results;
        driver.on_result([&](const Detector_result& r) { results.push_back(r); });
        std::atomic<bool> stop{false};
        int n = 0;
        driver.on_pass([&](const Process_control&) { stop = ++n >= passes; });
        driver.run(stop);
        return results;
    }

    Virtual_clock clock;
};

TEST_F(Production_driver_test, HandsTheSettingsToTheControl)
{
    auto control = make_control();
    Production_settings settings;
    settings.plan = plan_of({S::read_ur}, 12, 700);
    settings.cmpl_setting = 4;
    settings.ignore_crc = true;
    Production_driver driver(*control, clock, settings);
    EXPECT_EQ(control->plan(), settings.plan);
    EXPECT_EQ(control->cmpl_setting(), 4);
    EXPECT_TRUE(control->procedures().ignore_crc());
    EXPECT_EQ(script->accessor_cmpl.back(), 4);
}

// A monitor control acknowledges the detector before the line starts. The production control then
// writes the plan address 20 to it, not a following one, and reports a single ok result within ten
// passes.
TEST_F(Production_driver_test, ADetectorGreetedBeforeTheStartIsProducedWithoutANewAddress)
{
    {
        auto monitor = make_control(false);
        cycles_acknowledged(*monitor, 1);
    }
    auto control = make_control();
    Production_settings settings;
    settings.plan = plan_of({S::read_config, S::write_address}, 20);
    settings.increment_address = true;
    settings.count = 1;
    const auto results = run(*control, settings, 10);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, Detector_outcome::ok);
    EXPECT_EQ(results[0].address_after, 20);
    EXPECT_EQ(script->detector->word(krv58::address::A1), 20);
}

// Two detectors must never leave with the same address: with the last loop address
// given, the next detector is not written to and the line stops.
TEST_F(Production_driver_test, AddressIncrementStopsTheLineAtTheEndOfTheRange)
{
    // With 99 as the plan address and incrementing on, run returns 0 on its own while stop is
    // never set. It reports one stopped result naming 99 and writes and erases nothing.
    auto control = make_control();
    Production_settings settings;
    settings.plan = plan_of({S::read_config, S::write_address}, 99);
    settings.increment_address = true;
    Production_driver driver(*control, clock, settings);
    std::vector<Detector_result> results;
    driver.on_result([&](const Detector_result& r) { results.push_back(r); });
    std::atomic<bool> stop{false};
    EXPECT_EQ(driver.run(stop), 0);
    EXPECT_TRUE(driver.address_range_ended());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, Detector_outcome::stopped);
    EXPECT_NE(results[0].message.find("last loop address (99)"), std::string::npos) << results[0].message;
    EXPECT_TRUE(script->arguments(Op::write).empty());
    EXPECT_TRUE(script->arguments(Op::erase).empty());
}

// Without a dongle, five passes give no result.
TEST_F(Production_driver_test, NoDetectorNoResult)
{
    script->dongle = false;
    auto control = make_control();
    Production_settings settings;
    settings.plan = plan_of({S::read_config});
    EXPECT_TRUE(run(*control, settings, 5).empty());
    EXPECT_EQ(control->dongle_text(), process_text::dongle_missing);
}

} // namespace
} // namespace kw::test
