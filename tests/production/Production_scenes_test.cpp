// What a shift of production meets, each as a scene on the virtual clock over the whole
// road (control -> dongle road -> simulated dongle and detectors): flaky contacts,
// dongle outages with a swap, detectors that ignore writes, the end of the address
// range, and a long line of detectors with random faults.
#include "support/Recording_context.hpp"
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "config/KRV58_flash_config.hpp"
#include "platform/Clock.hpp"
#include "platform/Convert.hpp"
#include "production/Process_control.hpp"
#include "production/Production_driver.hpp"
#include "sim/Scene.hpp"
#include "sim/Sim_platform.hpp"

namespace kw {
namespace {

using S = Process_step;
namespace address = krv58::address;

Detector_setup detector(std::uint16_t identity_value)
{
    Detector_setup setup;
    setup.info_byte = 62;
    setup.info_value = identity_value;
    setup.seed = identity_value;
    return setup;
}

Process_plan plan_of(std::initializer_list<S> steps, std::int32_t address = 1)
{
    Process_plan plan;
    plan.set_address(address);
    for (auto s : steps)
        plan.set_requested(s, true);
    return plan;
}

// A scene: the devices, what happens to them on the way, and the run's settings.
struct Line_scene {
    const char* name;
    std::function<Scene_dongle()> dongle;
    Production_settings settings;
    std::int64_t run_ms = 0; // stop the run at this time (0: the settings' count ends it)
    // Called after each pass with the devices and the clock: outages, swaps.
    std::function<void(Scene_devices&, std::int64_t now_ms)> events;
};

class Production_scenes_test : public ::testing::Test {
protected:
    // Each scene on a platform, clock and program flags of its own.
    struct World {
        Virtual_clock clock;
        test::Recording_context context;
        Sim_platform platform{clock};
    };

    std::vector<Detector_result> run(const Line_scene& scene)
    {
        control.reset();
        world = std::make_unique<World>();
        Virtual_clock& clock = world->clock;
        Scene s;
        s.dongle = scene.dongle();
        devices = build_scene(s, world->platform);
        control = std::make_unique<Process_control>(true, world->platform, clock, world->context);
        Production_driver driver(*control, clock, scene.settings);
        std::vector<Detector_result> results;
        driver.on_result([&](const Detector_result& r) { results.push_back(r); });
        std::atomic<bool> stop{false};
        driver.on_pass([&](const Process_control&) {
            if (scene.events)
                scene.events(devices, clock.now_ms());
            if (scene.run_ms && clock.now_ms() >= scene.run_ms)
                stop = true;
        });
        driver.run(stop);
        range_ended = driver.address_range_ended();
        return results;
    }

    void TearDown() override { control.reset(); }

    std::unique_ptr<World> world;
    Scene_devices devices;
    std::unique_ptr<Process_control> control;
    bool range_ended = false;
};

Production_settings settings_of(Process_plan plan, bool increment = false, int count = 0)
{
    Production_settings s;
    s.plan = plan;
    s.increment_address = increment;
    s.count = count;
    return s;
}

// One lost answer is a glitch of the contact, not a new detector: the detector in the
// dongle for two minutes with 10 % of its answers lost is greeted, addressed and
// recorded once.
TEST_F(Production_scenes_test, AFlakyContactIsOneDetectorWithOneRecord)
{
    const Line_scene scene{"flaky contact",
                           [] {
                               Scene_dongle d;
                               auto setup = detector(0x1234);
                               setup.faults.no_answer = 0.10;
                               d.detector = setup;
                               return d;
                           },
                           settings_of(plan_of({S::read_config, S::write_address, S::read_t}, 5), true),
                           120'000,
                           {}};
    const auto results = run(scene);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, Detector_outcome::ok) << results[0].message;
    EXPECT_EQ(results[0].address_after, 6);
    EXPECT_EQ(devices.detector->word(address::A1), 6);
}

// The dongle goes away, detector A is swapped for B meanwhile, the dongle comes back:
// B is a new detector (greeted, next address, its own record) and A keeps its record.
// The same detector back after an outage is no new detector.
TEST_F(Production_scenes_test, ADongleOutageWithOrWithoutASwap)
{
    for (const bool swap : {true, false}) {
        SCOPED_TRACE(swap ? "swapped" : "same detector back");
        auto b = std::make_shared<Detector_model>(detector(0xB));
        bool swapped = false;
        const Line_scene scene{
            "outage",
            [] {
                Scene_dongle d;
                d.detector = detector(0xA);
                return d;
            },
            settings_of(plan_of({S::read_config, S::write_address}, 10), true),
            20'000,
            [&](Scene_devices& devices, std::int64_t now_ms) {
                if (now_ms > 1'000 && now_ms < 4'000) { // out while A's steps run
                    devices.dongle->set_present(false);
                    devices.dongle_a->set_present(false);
                } else if (now_ms >= 4'000 && !swapped) {
                    swapped = true;
                    if (swap)
                        devices.dongle->attach_detector(b);
                    devices.dongle->set_present(true);
                    devices.dongle_a->set_present(true);
                }
            }};
        const auto results = run(scene);
        if (swap) {
            ASSERT_EQ(results.size(), 2u);
            EXPECT_EQ(results[0].code_text, "0x3e0a");
            EXPECT_EQ(results[1].code_text, "0x3e0b");
            EXPECT_EQ(results[1].outcome, Detector_outcome::ok) << results[1].message;
            EXPECT_EQ(results[1].address_after, 12);
            EXPECT_EQ(b->word(address::A1), 12);
            EXPECT_NE(results[0].address_after, 12);
        } else {
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0].outcome, Detector_outcome::ok) << results[0].message;
            EXPECT_EQ(results[0].address_after, 11);
            EXPECT_EQ(devices.detector->word(address::A1), 11);
        }
    }
}

// Detectors of one firmware answer the identity request alike: a swap after a lost
// answer or during a dongle outage shows only in the production identifier (W_ID).
// B is a new detector with the next address and its own record, never one taken for A
// with A's steps shown as done and A's address written a second time.
struct Twin_swap_case {
    const char* name;
    bool outage; // else one missed answer: A out, B in before the next pass
};

class Twin_swap_test : public Production_scenes_test, public ::testing::WithParamInterface<Twin_swap_case> {};

TEST_P(Twin_swap_test, ADetectorPutInAnothersPlaceIsANewDetector)
{
    const Twin_swap_case& c = GetParam();
    Detector_setup b_setup = detector(0xA);
    b_setup.factory_wid = 0x0B0B;
    auto b = std::make_shared<Detector_model>(b_setup);
    int stage = 0;
    const Line_scene scene{
        c.name,
        [] {
            Scene_dongle d;
            d.detector = detector(0xA);
            return d;
        },
        settings_of(plan_of({S::read_config, S::write_address}, 10), true),
        20'000,
        [&](Scene_devices& devices, std::int64_t now_ms) {
            if (stage == 0 && now_ms >= 6'000) { // A finished by then: out it goes
                stage = 1;
                devices.detector->set_plugged(false);
                if (c.outage) {
                    devices.dongle->set_present(false);
                    devices.dongle_a->set_present(false);
                }
            } else if (stage == 1) { // one pass later B is in
                stage = 2;
                devices.dongle->attach_detector(b);
                devices.dongle->set_present(true);
                devices.dongle_a->set_present(true);
            }
        }};
    const auto results = run(scene);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].outcome, Detector_outcome::ok) << results[0].message;
    EXPECT_EQ(results[0].address_after, 11);
    EXPECT_EQ(results[1].outcome, Detector_outcome::ok) << results[1].message;
    EXPECT_EQ(results[1].address_after, 12);
    EXPECT_EQ(b->word(address::A1), 12);
}

INSTANTIATE_TEST_SUITE_P(Cases, Twin_swap_test,
                         ::testing::Values(Twin_swap_case{"one_missed_answer", false},
                                           Twin_swap_case{"dongle_outage", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A detector that never keeps what is written is given up after the third failed
// attempt: failed, recorded once, and no fourth erase wears its flash.
TEST_F(Production_scenes_test, IgnoredWritesGiveTheDetectorUpAfterThreeAttempts)
{
    struct Case {
        const char* name;
        Process_plan plan;
        std::uint16_t segment;
        std::size_t erases_per_attempt; // a UR write puts the held words back after it fails
    };
    const Case cases[] = {
        {"address", plan_of({S::read_config, S::write_address}, 9), krv58::SEG_C, 1},
        {"UR", [] { auto p = plan_of({S::write_ur}); p.set_ur(500); return p; }(), krv58::SEG_D, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto results = run({c.name,
                                  [] {
                                      Scene_dongle d;
                                      auto setup = detector(0x77);
                                      setup.faults.ignore_writes = true;
                                      d.detector = setup;
                                      return d;
                                  },
                                  settings_of(c.plan), 30'000, {}});
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].outcome, Detector_outcome::failed);
        EXPECT_NE(results[0].message.find("failed 3 times"), std::string::npos) << results[0].message;
        // Thirty seconds would have been some fifty attempts.
        EXPECT_GE(devices.detector->erase_count(c.segment), 3u);
        EXPECT_LE(devices.detector->erase_count(c.segment), 3u * c.erases_per_attempt);
        EXPECT_TRUE(control->detector_failed());
        EXPECT_EQ(control->detector_text(), process_text::detector_failed);
    }
}

// Two detectors never leave with the same address: from 97 a line of three gets 98
// and 99, and the line stops before writing to the third.
TEST_F(Production_scenes_test, AutoIncrementStopsTheLineAtTheEndOfTheAddressRange)
{
    const auto results = run({"range end",
                              [] {
                                  Scene_dongle d;
                                  d.has_line = true;
                                  d.line = {detector(1), detector(2), detector(3)};
                                  return d;
                              },
                              settings_of(plan_of({S::read_config, S::write_address}, 97), true), 0, {}});
    EXPECT_TRUE(range_ended);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].address_after, 98);
    EXPECT_EQ(results[1].address_after, 99);
    EXPECT_EQ(results[2].outcome, Detector_outcome::stopped);
    EXPECT_FALSE(results[2].plan.done(S::write_address));
    EXPECT_EQ(devices.line[2]->erase_count(krv58::SEG_C), 0u);
    EXPECT_EQ(devices.line[2]->word(address::A1), 1);
}

// The record holds what the detector holds when it leaves: SEG_C and its CRC as
// written, UR and the CRCs of SEG_D and SEG_B as read back after the UR write.
TEST_F(Production_scenes_test, TheRecordHoldsWhatWasProgrammedNotWhatWasReadBefore)
{
    Process_plan plan = plan_of({S::read_config, S::write_address, S::write_ur}, 42);
    plan.set_ur(500);
    const auto results = run({"programmed",
                              [] {
                                  Scene_dongle d;
                                  d.detector = detector(0x1234);
                                  return d;
                              },
                              settings_of(plan, false, 1), 0, {}});
    ASSERT_EQ(results.size(), 1u);
    const Detector_result& r = results[0];
    const Detector_model& d = *devices.detector;
    ASSERT_EQ(r.outcome, Detector_outcome::ok) << r.message;
    ASSERT_TRUE(r.stored_crcs && r.seg_c);
    EXPECT_EQ((*r.stored_crcs)[0], d.word(address::CRC_B));
    EXPECT_EQ((*r.stored_crcs)[1], d.word(address::CRC_C));
    EXPECT_EQ((*r.stored_crcs)[2], d.word(address::CRC_D));
    EXPECT_EQ((*r.seg_c)[1], 42);
    EXPECT_EQ(d.word(address::A1), 42);
    EXPECT_EQ(r.ur, 500);
    EXPECT_EQ(r.ur, d.word(address::UR));
    EXPECT_EQ(r.address_after, 42);
    EXPECT_EQ(control->value_text(vt_A1), "0x002a");
    EXPECT_EQ(control->value_text(vt_CRC_C), convert::hex4(d.word(address::CRC_C)));
}

// A shift in small: a hundred detectors, some with flaky contacts, some deaf to
// writes, some pulled early, the dongle dropping now and then. Every detector that
// answered has exactly one record, and no two that passed share an address.
TEST_F(Production_scenes_test, AHundredDetectorsWithRandomFaultsEachGetOneRecord)
{
    constexpr int detectors = 100;
    std::mt19937 random(14);
    std::vector<Detector_setup> line;
    for (int i = 0; i < detectors; ++i) {
        Detector_setup setup = detector(std::uint16_t(0x100 + i));
        switch (random() % 6) {
        case 0: setup.faults.no_answer = 0.05; break;
        case 1: setup.faults.ignore_writes = true; break;
        case 2: setup.faults.unplug_after = 10 + random() % 60; break;
        case 3: setup.faults.bad_crc = 0.03; break;
        default: break;
        }
        line.push_back(setup);
    }
    std::set<std::int64_t> outages;
    for (int i = 0; i < 8; ++i)
        outages.insert(std::int64_t(random() % (detectors * 8)) * 1000);
    const auto results = run({"long line",
                              [&] {
                                  Scene_dongle d;
                                  d.has_line = true;
                                  d.line = line;
                                  return d;
                              },
                              settings_of(plan_of({S::read_config, S::write_address, S::read_t}, 0), true),
                              std::int64_t(detectors) * 8000 + 5000,
                              [&](Scene_devices& devices, std::int64_t now_ms) {
                                  // A second without the dongle from each outage time on.
                                  const auto at = outages.upper_bound(now_ms);
                                  const bool out = at != outages.begin() && now_ms - *std::prev(at) < 1000;
                                  devices.dongle->set_present(!out);
                                  devices.dongle_a->set_present(!out);
                              }});

    std::map<std::string, int> records;
    std::map<std::uint8_t, std::string> addresses;
    int passed = 0;
    for (const auto& r : results) {
        ++records[r.code_text];
        if (r.outcome != Detector_outcome::ok)
            continue;
        ++passed;
        ASSERT_GE(r.address_after, 1);
        const auto [it, fresh] = addresses.emplace(std::uint8_t(r.address_after), r.code_text);
        EXPECT_TRUE(fresh) << r.code_text << " and " << it->second << " both left with " << r.address_after;
    }
    for (int i = 0; i < detectors; ++i) {
        const auto& d = *devices.line[std::size_t(i)];
        const std::string code = convert::program_code(62, 0x100 + i);
        if (d.exchange_count() == 0)
            continue; // never reached (the line ran out of addresses or time)
        EXPECT_EQ(records[code], 1) << code;
    }
    for (const auto& [code, n] : records)
        EXPECT_EQ(n, 1) << code;
    // Most of the line went through; the range of addresses ends the run at 99 at most.
    EXPECT_GE(passed, 40);
    EXPECT_LE(passed, krv58::address_max);
    RecordProperty("passed", passed);
    RecordProperty("records", int(results.size()));
}

} // namespace
} // namespace kw
