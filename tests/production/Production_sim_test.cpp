/*
 * Runs Process_control against a simulated dongle and detectors, every wait on a Virtual_clock.
 * The fixture owns the clock, a recording context and the simulated platform. build/build_one put
 * devices on that platform, and make_control binds a control to the same three, so the flags a
 * test acknowledges are the ones the control reads. Tests either call cycle() by hand or hand the
 * control to a Production_driver. They then check the requests each detector model recorded, which
 * plan steps are done, the displayed texts, the Detector_result records and the CSV log.
 */
#include "support/Recording_context.hpp"
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "config/Editor_model.hpp"
#include "config/Recording_keeper.hpp"
#include "platform/Clock.hpp"
#include "production/Editor_config_encoder.hpp"
#include "production/Process_control.hpp"
#include "production/Production_driver.hpp"
#include "production/Production_log.hpp"
#include "sim/Scene.hpp"
#include "sim/Sim_platform.hpp"

namespace kw {
namespace {

namespace fs = std::filesystem;
using S = Process_step;

// Compared by has_command against byte 1 of each request frame the detector model recorded.
constexpr std::uint8_t command_read = 0xBB;
constexpr std::uint8_t command_get_info = 0x55;

// Identity info byte 62 (0x3e) plus the given value gives the code text, e.g. value 0x1234 shows
// as "0x3e1234".
Detector_setup detector(std::uint16_t identity_value)
{
    Detector_setup setup;
    setup.info_byte = 62;
    setup.info_value = identity_value;
    return setup;
}

// Sets the start address and marks each listed step requested; every other step keeps
// Process_plan's default.
Process_plan plan_of(std::initializer_list<S> steps, std::int32_t address = 1)
{
    Process_plan plan;
    plan.set_address(address);
    for (auto s : steps)
        plan.set_requested(s, true);
    return plan;
}

// True if any request recorded so far carries the command in byte 1, so it answers "was this ever
// sent", not "was it the last".
bool has_command(const Detector_model& model, std::uint8_t command)
{
    const auto requests = model.requests();
    return std::any_of(requests.begin(), requests.end(), [&](const Sim_frame& f) { return f[1] == command; });
}

// The whole road: control -> MSP430_bootloader_USB -> simulated dongle and detectors,
// every wait on the virtual clock.
class Production_sim_test : public ::testing::Test {
protected:
    // Only tests that called log_path set log_path_, so the others remove nothing.
    void TearDown() override
    {
        if (!log_path_.empty())
            fs::remove(log_path_);
    }

    // Devices are built on the fixture's platform, so they run on the same virtual clock as the
    // control made by make_control.
    Scene_devices build(const Scene_dongle& dongle)
    {
        Scene scene;
        scene.dongle = dongle;
        return build_scene(scene, platform);
    }
    Scene_devices build_one(const Detector_setup& setup)
    {
        Scene_dongle dongle;
        dongle.detector = setup;
        return build(dongle);
    }
    std::unique_ptr<Process_control> make_control()
    {
        return std::make_unique<Process_control>(true, platform, clock, context);
    }
    std::string log_path(const char* name)
    {
        // The process id keeps concurrent runs from sharing a file. The first remove drops a
        // leftover file so the line count below starts from an empty log.
        log_path_ = fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()) + ".csv");
        fs::remove(log_path_);
        return log_path_.string();
    }

    Virtual_clock clock;
    test::Recording_context context;
    Sim_platform platform{clock};
    fs::path log_path_;
};

// The first cycle only greets the detector: get-info is sent, no read yet, and new_detector is
// raised. The requested step runs only in the cycle after the flags are acknowledged.
TEST_F(Production_sim_test, StepsStartInTheCycleAfterTheAcknowledgement)
{
    auto devices = build_one(detector(0x1234));
    auto control = make_control();
    control->assign_plan(plan_of({S::read_config}));

    control->cycle();
    EXPECT_EQ(control->code_text(), "0x3e1234");
    EXPECT_TRUE(has_command(*devices.detector, command_get_info));
    EXPECT_FALSE(has_command(*devices.detector, command_read));
    EXPECT_TRUE(context.detector_flags().new_detector());

    context.detector_flags().acknowledge();
    control->cycle();
    EXPECT_TRUE(has_command(*devices.detector, command_read));
    EXPECT_TRUE(control->plan().done(S::read_config));
    EXPECT_EQ(control->detector_text(), process_text::config_read_ok);
}

// With the dongle gone, the done flags are cleared and URC shows -1, while the CMPL level set
// beforehand stays at 5. When the dongle returns, one cycle redoes both steps without a new
// acknowledgement.
TEST_F(Production_sim_test, UnpluggingTheDongleResetsProgressAndKeepsTheCmplLevel)
{
    auto devices = build_one(detector(0x1234));
    auto control = make_control();
    control->set(5, false);
    EXPECT_EQ(context.cmpl().setting(), 5);
    control->assign_plan(plan_of({S::read_config, S::read_t}));
    control->cycle();
    context.detector_flags().acknowledge();
    control->cycle();
    ASSERT_TRUE(control->plan().done(S::read_config));

    devices.dongle->set_present(false);
    devices.dongle_a->set_present(false);
    control->cycle();
    EXPECT_EQ(control->dongle_text(), process_text::dongle_missing);
    EXPECT_EQ(control->detector_text(), process_text::detector_missing);
    EXPECT_FALSE(control->plan().done(S::read_config));
    EXPECT_FALSE(control->plan().done(S::read_t));
    EXPECT_EQ(control->value_text(vt_URC_decimal), "-1");
    EXPECT_EQ(context.cmpl().setting(), 5);

    devices.dongle->set_present(true);
    devices.dongle_a->set_present(true);
    // One cycle after the dongle returns is enough: read_config and read_t are both done again.
    control->cycle();
    EXPECT_EQ(control->dongle_text(), process_text::dongle_present);
    EXPECT_TRUE(control->plan().done(S::read_config));
    EXPECT_TRUE(control->plan().done(S::read_t));
}

// With increment_address on and start address 5, the three detectors leave with 6, 7 and 8, each
// found with A1 = 1. run() returns the count of detectors that passed, here 3.
TEST_F(Production_sim_test, DriverProgramsALineOfDetectorsWithIncreasingAddressesAndLogsEach)
{
    Scene_dongle dongle;
    dongle.has_line = true;
    dongle.line = {detector(1), detector(2), detector(3)};
    auto devices = build(dongle);

    Editor_model editor;
    Editor_config_encoder encoder(editor);
    Production_settings settings;
    settings.plan = plan_of({S::read_config, S::write_config, S::write_address, S::read_ur, S::read_t}, 5);
    settings.increment_address = true;
    settings.encoder = &encoder;
    settings.count = 3;

    Production_log log;
    std::string message;
    ASSERT_TRUE(log.open(log_path("kw_line_"), message)) << message;
    log.set_config_file("linia.cfg", 0x12345678u);

    auto control = make_control();
    Production_driver driver(*control, clock, settings);
    std::vector<Detector_result> results;
    driver.on_result([&](const Detector_result& r) {
        results.push_back(r);
        std::string error;
        EXPECT_TRUE(log.append(r, error)) << error;
    });
    std::atomic<bool> stop{false};
    EXPECT_EQ(driver.run(stop), 3);

    ASSERT_EQ(results.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& r = results[i];
        EXPECT_EQ(r.outcome, Detector_outcome::ok);
        EXPECT_EQ(r.number, i + 1);
        EXPECT_EQ(r.address_before, 1);
        EXPECT_EQ(r.address_after, 6 + i);
        EXPECT_TRUE(r.plan.all_requested_done());
        ASSERT_TRUE(r.t1_celsius.has_value());
        EXPECT_NEAR(*r.t1_celsius, 25.6, 0.1); // raw 400
        EXPECT_EQ(r.ur, 600);
        EXPECT_EQ(devices.line[i]->word(krv58::address::A1), 6 + i);
    }
    EXPECT_EQ(results[0].code_text, "0x3e01");
    EXPECT_EQ(results[2].code_text, "0x3e03");
    // Each detector was done while it was plugged in: within its 8 s + 2 s slot.
    EXPECT_LT(clock.now_ms(), 3 * 10000);

    std::ifstream in(log_path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // One header line plus one row per detector.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[1].find(",0x3e01,1,6,"), std::string::npos) << lines[1];
    EXPECT_NE(lines[3].find(",0x3e03,1,8,"), std::string::npos) << lines[3];
    EXPECT_NE(lines[3].find("linia.cfg,0x12345678,ok,"), std::string::npos) << lines[3];
}

// The detector ignores writes and is unplugged after 6 s, so read_config finishes but
// write_address never verifies. The driver still counts and records it, as incomplete with the
// write error message.
TEST_F(Production_sim_test, ADetectorTakenOutBeforeItsStepsAreDoneIsLoggedIncomplete)
{
    auto faulty = detector(7);
    faulty.faults.ignore_writes = true;
    Scene_dongle dongle;
    dongle.has_line = true;
    dongle.line = {faulty};
    dongle.plugged_ms = 6000;
    auto devices = build(dongle);

    Production_settings settings;
    settings.plan = plan_of({S::read_config, S::write_address}, 9);
    settings.count = 1;
    auto control = make_control();
    Production_driver driver(*control, clock, settings);
    std::vector<Detector_result> results;
    driver.on_result([&](const Detector_result& r) { results.push_back(r); });
    std::atomic<bool> stop{false};
    EXPECT_EQ(driver.run(stop), 1);

    ASSERT_EQ(results.size(), 1u);
    const auto& r = results[0];
    EXPECT_EQ(r.outcome, Detector_outcome::incomplete);
    EXPECT_EQ(r.code_text, "0x3e07");
    EXPECT_TRUE(r.plan.done(S::read_config));
    EXPECT_FALSE(r.plan.done(S::write_address));
    EXPECT_EQ(r.message, "Błąd zapisu pamięci (weryfikacja nie powiodła się)");
    // The failed write was tried again in the following cycles.
    EXPECT_GE(devices.line[0]->erase_count(krv58::SEG_C), 2u);
    EXPECT_EQ(devices.line[0]->word(krv58::address::A1), 0xFFFF); // erased, never written
}

// write_u0 needs several cycles of samples, so stopping on the third pass catches it half done.
// run() returns 0 passed, and the one record is "stopped" with the samples taken so far in u0.
TEST_F(Production_sim_test, StoppingReportsTheDetectorInProgressAsStopped)
{
    build_one(detector(0x1234));
    Production_settings settings;
    settings.plan = plan_of({S::write_u0}); // takes several cycles of samples
    auto control = make_control();
    Production_driver driver(*control, clock, settings);
    std::vector<Detector_result> results;
    driver.on_result([&](const Detector_result& r) { results.push_back(r); });
    std::atomic<bool> stop{false};
    int passes = 0;
    driver.on_pass([&](const Process_control&) {
        if (++passes == 3)
            stop = true;
    });
    // The driver reports the unfinished detector through on_result even though it stopped the run.
    EXPECT_EQ(driver.run(stop), 0);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, Detector_outcome::stopped);
    EXPECT_FALSE(results[0].plan.done(S::write_u0));
    EXPECT_TRUE(results[0].u0.has_value());
}

// A UR write cut off once SEG_D was erased, with no way to put the words back, left
// WID, STATUS and U0 erased; the next cycle stamped a valid CRC over them and the
// record said "ok". Now the next cycle takes SEG_D from the copy kept before the
// first write: the factory words come back.
TEST_F(Production_sim_test, AUrWriteCutOffHalfWayGetsItsFactoryWordsBackInTheNextCycle)
{
    auto devices = build_one(detector(0x1234));
    Detector_model& d = *devices.detector;
    const std::uint16_t WID = d.word(krv58::address::WID), U0 = d.word(krv58::address::U0);
    auto control = make_control();
    test::Recording_keeper keeper;
    // The keeper receives the SEG_D copy taken before the first write, and the next cycle restores
    // from that copy.
    control->set_image_keeper(&keeper);
    Process_plan plan = plan_of({S::write_ur});
    plan.set_ur(500);
    control->assign_plan(plan);
    control->cycle();
    context.detector_flags().acknowledge();

    // get-info, 16 SEG_D reads, the SEG_B read, two erases, then two pairs written.
    Detector_faults gone;
    // The base count covers the exchanges already made, so the detector drops out right after the
    // second written pair, with SEG_D already erased.
    gone.unplug_after = d.exchange_count() + 1 + 16 + 1 + 2 + 2;
    d.set_faults(gone);
    control->cycle();
    EXPECT_FALSE(control->plan().done(S::write_ur));
    EXPECT_EQ(d.word(krv58::address::WID), 0xFFFF) << "cut off after the erase";
    EXPECT_EQ(control->message_text().rfind("Błąd zapisu UR (błąd zapisu pamięci). UWAGA!!!", 0), 0u)
        << control->message_text();
    // The path comes from the test keeper, so the operator message names where the kept words are.
    EXPECT_NE(control->message_text().find("zachowano w pliku: /kept/1.json"), std::string::npos);

    // Clearing the faults and plugging back in lets the next cycle reach the detector and redo the
    // write from the kept copy.
    d.set_faults({});
    d.set_plugged(true);
    control->cycle();
    ASSERT_TRUE(control->plan().done(S::write_ur)) << control->procedures().error_text();
    EXPECT_EQ(d.word(krv58::address::UR), 500);
    EXPECT_EQ(d.word(krv58::address::WID), WID);
    EXPECT_EQ(d.word(krv58::address::U0), U0);
    // SEG_D is read word by word at byte addresses two apart.
    Segment_image seg_D{};
    for (std::size_t i = 0; i < seg_D.size(); ++i)
        seg_D[i] = d.word(std::uint16_t(krv58::SEG_D + 2 * i));
    // The last of the 16 words must hold image_crc over the first 30 bytes (15 words), showing a
    // valid CRC was stamped over the restored factory words.
    EXPECT_EQ(seg_D[15], image_crc(seg_D, 30));
}

} // namespace
} // namespace kw
