// The whole panel road over the simulated HID platform: the panel window's steps
// (identify, log in, scan, lock), then the read and write procedures through
// MSP430_bootloader_WEL against a detector on the simulated loop.
#include "config/KRV58_flash_config.hpp"
#include "config/KRV58_procedures.hpp"
#include "memory/MSP430_bootloader_WEL.hpp"
#include "platform/Clock.hpp"
#include "sim/Panel_model.hpp"
#include "sim/Scene.hpp"

#include "support/Recording_context.hpp"
#include <gtest/gtest.h>

#include <map>
#include <numeric>

namespace kw {
namespace {

// Fixture holding one simulated default scene; the panel is kept both as a scene device and as a
// Panel_model, so tests can force faults and read its state.
class Panel_road : public ::testing::Test {
protected:
    // Runs before each test: the scene's devices must be on the platform before wel opens
    // anything, and a panel that is not a Panel_model stops the test here.
    void SetUp() override
    {
        devices = build_scene(default_scene(), platform);
        model = std::dynamic_pointer_cast<Panel_model>(devices.panel);
        ASSERT_TRUE(model);
    }

    // The connect sequence of the panel window, reduced to its device steps.
    Loop_presence connect(const std::string& password = "1234")
    {
        // The steps run in the window's order: open, log in, start the scan, wait, read the
        // result, lock. EXPECT is used instead of ASSERT because gtest's ASSERT macros only work
        // in functions returning void.
        USB_protocol& p = *wel.protocol();
        EXPECT_TRUE(p.open_module());
        EXPECT_TRUE(wel.check_password(password));
        EXPECT_TRUE(p.start_scan(0));
        // The one-second wait lets the scan finish. It lands in clock.waits(), so tests that
        // measure waits clear them after connect().
        clock.sleep_ms(1000);
        Loop_presence present{};
        EXPECT_TRUE(p.read_scan_result(present));
        EXPECT_TRUE(p.scan_lock(250));
        wel.mark_ready();
        return present;
    }

    // Waits longer than the 1 ms polls of the HID link, as {length: count}.
    std::map<std::uint32_t, int> long_waits() const
    {
        // Groups every recorded wait longer than the poll pause by its length; a full read gives
        // {250: 23, 500: 23}.
        std::map<std::uint32_t, int> out;
        for (auto w : clock.waits())
            if (w > HID_device_LNK::poll_pause_ms)
                ++out[w];
        return out;
    }
    // Counts only waits exactly equal to the poll pause, which is the part of the total that
    // long_waits() leaves out.
    std::uint64_t poll_waits() const
    {
        std::uint64_t n = 0;
        for (auto w : clock.waits())
            n += w == HID_device_LNK::poll_pause_ms;
        return n;
    }

    // Declaration order matters: platform holds the clock and wel holds the platform, and members
    // are constructed top to bottom.
    Virtual_clock clock;
    test::Recording_context context;
    Sim_platform platform{clock};
    Scene_devices devices;
    std::shared_ptr<Panel_model> model;
    // wel shares the fixture's platform and clock, so it finds the module added in SetUp and its
    // waits show in clock.waits().
    MSP430_bootloader_WEL wel{nullptr, platform, clock, context};
};

TEST_F(Panel_road, identifies_logs_in_scans_and_locks)
{
    const auto present = connect();
    USB_protocol& p = *wel.protocol();
    EXPECT_EQ(p.vid_text(), "ABCD");
    EXPECT_EQ(p.pid_text(), "0003");
    EXPECT_EQ(p.revision_text(), "0100");
    EXPECT_EQ(p.manufacturer_text(), "Kestrel");
    EXPECT_EQ(p.product_text(), "LNK36");
    // The default scene has detectors only at addresses 1, 5 and 17; every other slot must read as
    // absent.
    for (std::size_t a = 0; a < present.size(); ++a)
        EXPECT_EQ(present[a], a == 1 || a == 5 || a == 17) << a;
    EXPECT_TRUE(model->logged_in());
    EXPECT_EQ(model->scan_lock(), 250);
    EXPECT_TRUE(wel.is_open());
}

TEST_F(Panel_road, wrong_password_is_refused_three_times)
{
    ASSERT_TRUE(wel.protocol()->open_module());
    EXPECT_FALSE(wel.check_password("4321"));
    EXPECT_EQ(model->login_attempts(), 3u);
    // Three attempts, each followed by one 500 ms wait and nothing longer.
    EXPECT_EQ(long_waits(), (std::map<std::uint32_t, int>{{500, 3}}));
    EXPECT_FALSE(wel.protocol()->start_scan(0)) << "the module takes no commands without a login";
}

TEST_F(Panel_road, module_strings_that_cannot_be_read_are_empty)
{
    Scene scene = default_scene();
    Virtual_clock c;
    Sim_platform other(c);
    auto devs = build_scene(scene, other);
    // Wraps the real panel, hiding its manufacturer and product strings while passing every output
    // report through unchanged.
    struct Mute final : Sim_device {
        std::shared_ptr<Sim_device> inner;
        Sim_device_identity identity() const override
        {
            auto id = inner->identity();
            id.manufacturer.reset();
            id.product.reset();
            return id;
        }
        std::vector<Sim_input_report> handle_output(const Sim_payload& r, std::int64_t now) override
        {
            return inner->handle_output(r, now);
        }
    };
    auto mute = std::make_shared<Mute>();
    mute->inner = devs.panel;
    // The wrapped panel is hidden, so the only module this platform offers is the mute one.
    devs.panel->set_present(false);
    other.add_device(mute);
    // Built directly on the separate platform and clock rather than through wel, so the fixture's
    // scene plays no part.
    USB_protocol protocol(Protocol_version::parse("5.8"), nullptr, other, c, context);
    ASSERT_TRUE(protocol.open_module());
    EXPECT_EQ(protocol.manufacturer_text(), "");
    EXPECT_EQ(protocol.product_text(), "");
    // Mute does not reset the revision, so it still reads normally.
    EXPECT_EQ(protocol.revision_text(), "0100");
}

TEST_F(Panel_road, full_read_costs_23_times_750_ms_of_waiting_and_no_more)
{
    connect();
    wel.set_detector_address(5);
    KRV58_procedures procedures(&wel);
    // Drops the connect's waits, including its 1000 ms sleep, so only the read is measured.
    clock.clear_waits();
    ASSERT_TRUE(procedures.read_config()) << procedures.error_text();
    EXPECT_EQ(procedures.config().A1, 5);
    EXPECT_EQ(long_waits(), (std::map<std::uint32_t, int>{{500, 23}, {250, 23}}));
    // Each of the 46 exchanges: one write poll, the 1 ms pause, one read poll.
    EXPECT_EQ(poll_waits(), 23u * 2 * 3);
    // 23 × 750 = 17250 ms of long waits plus 138 one-millisecond polls, 17388 ms in all.
    EXPECT_EQ(clock.total_wait_ms(), 23u * 750 + 23u * 2 * 3);
    // Only the selected detector is spoken to; the detector at address 1 sees no exchange.
    EXPECT_EQ(devices.panel_loop.at(5)->exchange_count(), 23u);
    EXPECT_EQ(devices.panel_loop.at(1)->exchange_count(), 0u);
}

TEST_F(Panel_road, writes_a_detector_and_reads_it_back)
{
    connect();
    wel.set_detector_address(17);
    KRV58_procedures procedures(&wel);
    // The write starts from the detector's current values, so fields not set below keep them.
    ASSERT_TRUE(procedures.read_config()) << procedures.error_text();
    KRV58_flash_config wanted = procedures.config();
    wanted.A2 = 42;
    wanted.ALM = 77;
    wanted.ST = 12;
    procedures.set_config(wanted);
    ASSERT_TRUE(procedures.write_config()) << procedures.error_text();

    const auto& detector = *devices.panel_loop.at(17);
    EXPECT_EQ(detector.word(krv58::address::A2), 42);
    EXPECT_EQ(detector.word(krv58::address::ALM), 77);
    EXPECT_TRUE(detector.backup_erased());
    // The two detectors that were not written are compared with each other, not with 77.
    EXPECT_EQ(devices.panel_loop.at(5)->word(krv58::address::ALM), devices.panel_loop.at(1)->word(krv58::address::ALM))
        << "the other detectors on the loop are untouched";

    // A new procedures object has no cached config, so these values come from the detector itself.
    KRV58_procedures again(&wel);
    ASSERT_TRUE(again.read_config()) << again.error_text();
    EXPECT_EQ(again.config().A2, 42);
    EXPECT_EQ(again.config().ALM, 77);
    EXPECT_EQ(again.config().ST, 12);
    // A1 reads back as the selected address, 17.
    EXPECT_EQ(again.config().A1, 17);
}

TEST_F(Panel_road, get_info_and_values_through_the_panel)
{
    connect();
    wel.set_detector_address(5);
    std::int32_t info = 0, value = 0;
    ASSERT_EQ(wel.get_info(info, value), OK);
    EXPECT_EQ(info, 62);
    EXPECT_EQ(value, 4662);
    std::uint16_t t1 = 0, t2 = 0;
    ASSERT_EQ(wel.read_value(3, t1, t2), OK);
    EXPECT_EQ(t1, 405);
    EXPECT_EQ(t2, 404);
    wel.set_detector_address(6);
    // An empty address gives NO_ANSWER; info and value are not checked after it.
    EXPECT_EQ(wel.get_info(info, value), NO_ANSWER) << "nobody at address 6";
}

TEST_F(Panel_road, line_off_silences_the_detectors_until_the_default_voltage)
{
    connect();
    wel.set_detector_address(5);
    std::int32_t info = 0, value = 0;
    ASSERT_TRUE(wel.protocol()->open_module()) << "the disconnect opens the module again";
    // Line voltage 0, 0 powers the loop down, so the detector stops answering; 250, 250 brings it
    // back.
    ASSERT_TRUE(wel.protocol()->set_line_voltage(0, 0));
    EXPECT_EQ(wel.get_info(info, value), NO_ANSWER);
    ASSERT_TRUE(wel.protocol()->set_line_voltage(250, 250));
    EXPECT_EQ(wel.get_info(info, value), OK);
    // Starting the scan again releases the lock that connect() set.
    ASSERT_TRUE(wel.protocol()->start_scan(0));
    EXPECT_FALSE(model->scan_lock());
}

TEST_F(Panel_road, module_faults_are_retried_by_the_read_procedure)
{
    connect();
    wel.set_detector_address(1);
    // Faults are placed by report number counted from here, so the reports sent by connect() do
    // not shift them.
    const auto base = model->report_count();
    // Read step 1 is reports base+1 ('r') and base+2 ('s'); step 2 starts at base+3.
    model->force_fault(base + 2, Panel_fault::bad_crc);
    model->force_fault(base + 3, Panel_fault::wrong_letter);
    model->force_fault(base + 7, Panel_fault::reply_aa);
    model->force_fault(base + 10, Panel_fault::no_answer);
    KRV58_procedures procedures(&wel);
    clock.clear_waits();
    ASSERT_TRUE(procedures.read_config()) << procedures.error_text();
    EXPECT_EQ(procedures.config().A1, 1);
    // Four failed attempts, each still a full 750 ms (a refused 'r' skips the 500 ms).
    const auto waits = long_waits();
    // 23 steps plus four retries give 27 waits of 250 ms. Two of the faulted attempts were a
    // refused 'r' and skipped their 500 ms, which leaves 25.
    EXPECT_EQ(waits.at(250), 27);
    EXPECT_EQ(waits.at(500), 25);
}

} // namespace
} // namespace kw
