// The dongle road end to end on the simulator: accessor, connection, link and the
// simulated dongle with its detector, driven by the configuration procedures.
#include "config/KRV58_procedures.hpp"
#include "memory/MSP430_bootloader_USB.hpp"
#include "support/Recording_context.hpp"
#include "sim/Scene.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace kw {
namespace {

struct Sim_dongle_road : ::testing::Test {
    Virtual_clock clock;
    test::Recording_context context;
    Sim_platform platform{clock};
    Scene_devices devices;
    std::unique_ptr<MSP430_bootloader_USB> usb;

    void SetUp() override
    {
        devices = build_scene(default_scene(), platform);
        ASSERT_TRUE(devices.dongle && devices.detector);
    }

    void open_accessor()
    {
        usb = std::make_unique<MSP430_bootloader_USB>(platform, clock, context, Cmpl::automatic);
        ASSERT_TRUE(usb->open("B"));
        clock.clear_waits();
    }
    std::uint64_t exchanges() const { return devices.dongle->report_count(); }
};

TEST_F(Sim_dongle_road, FullReadIsTwentyThreeExchangesOfFiftyTwoMilliseconds)
{
    open_accessor();
    std::int32_t info = 0, value = 0;
    ASSERT_EQ(usb->get_info(info, value), OK);
    EXPECT_EQ(info, 62);
    EXPECT_EQ(value, 4660);

    KRV58_procedures proc(usb.get());
    const auto before = exchanges();
    clock.clear_waits();
    ASSERT_TRUE(proc.read_config()) << proc.error_text();
    EXPECT_EQ(exchanges() - before, 23u);
    EXPECT_EQ(clock.total_wait_ms(), 23u * 52u);
    EXPECT_EQ(proc.config().calc_CRC_C, proc.config().CRC_C);
    EXPECT_EQ(proc.config().SP, devices.detector->word(krv58::address::SP));
}

// A detector that takes most of its answer time is read like a quick one: each
// receive polls until the dongle passes the reply on, 25 ms after the request left.
TEST_F(Sim_dongle_road, ASlowDetectorWithinItsAnswerTimeIsReadOnEveryStep)
{
    for (std::uint32_t latency : {300u, 400u, 490u}) {
        SCOPED_TRACE(latency);
        Detector_faults faults;
        faults.latency_ms = latency;
        devices.detector->set_faults(faults);
        open_accessor();
        KRV58_procedures proc(usb.get());
        const auto before = exchanges();
        ASSERT_TRUE(proc.read_config()) << proc.error_text();
        EXPECT_EQ(exchanges() - before, 23u) << "no exchange repeated";
        // send: 25 + 1; receive: 25, then one poll a millisecond until the reply is there.
        const std::uint32_t polls = latency - HID_device::transfer_pause_ms;
        EXPECT_EQ(clock.wait_count(), 23u * (3 + polls));
        EXPECT_EQ(clock.total_wait_ms(), 23u * (25 + 1 + 25 + polls));
    }
}

// A detector slower than its answer time is reported by the dongle as not answering.
TEST_F(Sim_dongle_road, ADetectorSlowerThanItsAnswerTimeFailsAfterTheBoundedWait)
{
    Detector_faults faults;
    faults.latency_ms = 600;
    devices.detector->set_faults(faults);
    open_accessor();
    std::uint16_t w1 = 0, w2 = 0;
    EXPECT_EQ(usb->read_2_words(0x1040, w1, w2), DATA_ERROR);
    EXPECT_EQ(clock.total_wait_ms(), 3u * (25 + 1 + 25 + (500 - 25)));
}

TEST_F(Sim_dongle_road, WrittenConfigurationReadsBackFromTheDetector)
{
    open_accessor();
    KRV58_procedures proc(usb.get());
    ASSERT_TRUE(proc.read_config()) << proc.error_text();
    auto values = proc.config();
    values.SP = 150;
    values.ALM = 77;
    values.A1 = 42;
    proc.set_config(values);
    std::ostringstream ignored;
    proc.set_trace_stream(&ignored);
    ASSERT_TRUE(proc.write_config()) << proc.error_text();
    EXPECT_TRUE(devices.detector->backup_erased());

    // A fresh command: new accessor, new procedures.
    open_accessor();
    KRV58_procedures again(usb.get());
    ASSERT_TRUE(again.read_config()) << again.error_text();
    EXPECT_EQ(again.config().SP, 150);
    EXPECT_EQ(again.config().ALM, 77);
    EXPECT_EQ(again.config().A1, 42);
}

TEST_F(Sim_dongle_road, RetriesCarryAReadThroughALossyLine)
{
    Detector_faults faults;
    faults.bad_crc = 0.15;
    faults.no_answer = 0.1;
    faults.reject_ce = 0.1;
    devices.detector->set_faults(faults);
    open_accessor();
    KRV58_procedures proc(usb.get());
    ASSERT_TRUE(proc.read_config()) << proc.error_text();
    EXPECT_GT(exchanges(), 23u);
    EXPECT_EQ(proc.config().SP, devices.detector->word(krv58::address::SP));
}

TEST_F(Sim_dongle_road, DetectorUnpluggedInTheMiddle)
{
    Detector_faults faults;
    faults.unplug_after = 10;
    devices.detector->set_faults(faults);
    open_accessor();
    KRV58_procedures proc(usb.get());
    EXPECT_FALSE(proc.read_config());
    EXPECT_FALSE(proc.error_text().empty());
    // The dongle is still there; only the detector is silent.
    std::uint16_t w1 = 0, w2 = 0;
    EXPECT_EQ(usb->read_2_words(krv58::SEG_C, w1, w2), DATA_ERROR);
}

TEST_F(Sim_dongle_road, DongleUnpluggedInTheMiddle)
{
    open_accessor();
    std::uint16_t w1 = 0, w2 = 0;
    ASSERT_EQ(usb->read_2_words(krv58::SEG_C, w1, w2), OK);
    devices.dongle->set_present(false);
    EXPECT_EQ(usb->read_2_words(krv58::SEG_C, w1, w2), LINK_ERROR);
    EXPECT_FALSE(usb->open("B"));
    devices.dongle->set_present(true);
    EXPECT_TRUE(usb->open("B")); // plugged in again: the same accessor reconnects
    EXPECT_EQ(usb->read_2_words(krv58::SEG_C, w1, w2), OK);
}

TEST_F(Sim_dongle_road, DongleThatCannotBeOpened)
{
    devices.dongle->set_open_error("Permission denied");
    MSP430_bootloader_USB blocked(platform, clock, context, Cmpl::automatic);
    EXPECT_FALSE(blocked.open("B"));
    EXPECT_TRUE(context.contains("HID device found but could not be opened: sim:0: Permission denied"));
}

} // namespace
} // namespace kw
