// The panel road through the real hidapi binding: the simulated LNK36 module behind an
// emulated hidraw node, a detector on its loop read and written through the panel.
#include "umockdev/Hidraw_testbed.hpp"

#include "config/KRV58_procedures.hpp"
#include "hid/Hidapi_platform.hpp"
#include "memory/MSP430_bootloader_WEL.hpp"
#include "sim/Panel_model.hpp"
#include "support/Recording_context.hpp"

#include <clocale>
#include <sstream>

namespace kw {
namespace {

// Each test gets a panel model with a detector on loop address 23, and the process locale is
// switched to UTF-8 for the whole test.
struct Hidapi_panel : test::Hidraw_test {
    test::Hidraw_clock clock;
    test::Recording_context context;
    Hidapi_platform platform{context.console()};
    std::shared_ptr<Panel_model> panel;
    std::shared_ptr<Detector_model> detector;
    std::string old_locale;

    void SetUp() override
    {
        Hidraw_test::SetUp();
        // Under a skip nothing is set up, and old_locale stays empty, so TearDown restores
        // nothing.
        if (IsSkipped())
            return;
        // hidapi converts the device strings with the process locale, as the program sets it.
        old_locale = std::setlocale(LC_CTYPE, nullptr);
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        Scene_panel setup;
        setup.manufacturer = "Zakład Kestrel";
        setup.product = "LNK36 USB";
        setup.revision = "0107";
        panel = std::make_shared<Panel_model>(setup);
        Detector_setup d;
        d.factory_address = 23;
        d.info_value = 0x2A2A;
        detector = std::make_shared<Detector_model>(d);
        // The address given to attach_detector matches the detector's factory address.
        panel->attach_detector(23, detector);
    }
    void TearDown() override
    {
        if (!old_locale.empty())
            std::setlocale(LC_CTYPE, old_locale.c_str());
        Hidraw_test::TearDown();
    }
};

TEST_F(Hidapi_panel, IdentifyLogInScanAndReadADetectorThroughThePanel)
{
    test::Fake_hidraw dongle(testbed, 0, {0xABCD, 0xBBBB, 0x0100, "Kestrel", "Dongle B"});
    // A plain dongle node sits at hidraw0 and the panel at hidraw1, so open_module must pick the
    // panel by its identity, not by the first node.
    test::Sim_hidraw node(testbed, 1, panel, clock);
    {
        MSP430_bootloader_WEL wel(nullptr, platform, clock, context);
        USB_protocol& protocol = *wel.protocol();
        ASSERT_TRUE(protocol.open_module());
        EXPECT_EQ(protocol.vid_text(), "ABCD");
        EXPECT_EQ(protocol.pid_text(), "0003");
        EXPECT_EQ(protocol.revision_text(), "0107");
        EXPECT_EQ(protocol.manufacturer_text(), "Zakład Kestrel");
        EXPECT_EQ(protocol.product_text(), "LNK36 USB");

        ASSERT_TRUE(wel.check_password("1234"));
        ASSERT_TRUE(protocol.start_scan(0));
        // The scan runs in virtual time; this pause costs one millisecond of real time.
        clock.sleep_ms(1000);
        Loop_presence present{};
        ASSERT_TRUE(protocol.read_scan_result(present));
        // The scan result shows only address 23 present.
        for (std::size_t a = 0; a < present.size(); ++a)
            EXPECT_EQ(present[a], a == 23) << a;
        // The lock value is checked on the panel model after the accessor has gone out of scope.
        ASSERT_TRUE(protocol.scan_lock(250));
        wel.mark_ready();
        wel.set_detector_address(23);

        std::int32_t info = 0, value = 0;
        ASSERT_EQ(wel.get_info(info, value), OK);
        EXPECT_EQ(value, 0x2A2A);

        KRV58_procedures proc(&wel);
        ASSERT_TRUE(proc.read_config()) << proc.error_text();
        // A1 reads back as the loop address the detector answered on.
        EXPECT_EQ(proc.config().A1, 23);
        EXPECT_EQ(proc.config().SP, detector->word(krv58::address::SP));

        auto values = proc.config();
        values.SP = 150;
        proc.set_config(values);
        ASSERT_TRUE(proc.write_config()) << proc.error_text();
        EXPECT_EQ(detector->word(krv58::address::SP), 150);

        // New procedures read the value back from the detector through the panel.
        KRV58_procedures again(&wel);
        ASSERT_TRUE(again.read_config()) << again.error_text();
        EXPECT_EQ(again.config().SP, 150);
    }
    EXPECT_EQ(panel->scan_lock(), 250);
}

TEST_F(Hidapi_panel, ModuleThatNeverAnswersCostsTheWholePollLimit)
{
    // This node has the panel's identity but no output handler, so every report written to it goes
    // unanswered.
    test::Fake_hidraw silent(testbed, 0, {0xABCD, 0x0003, 0x0100, "Kestrel", "LNK36"});
    {
        USB_protocol protocol(Protocol_version::parse("5.8"), nullptr, platform, clock, context);
        ASSERT_TRUE(protocol.open_module());
        EXPECT_FALSE(protocol.send_v5_comm_mode());
        // After the failed exchange the reply buffer is still equal to a value-initialized report.
        EXPECT_EQ(protocol.reply_buffer(), USB_report{});
        // One write poll, the pause, then 5000 read polls that never see a report.
        EXPECT_EQ(clock.waits().total_wait_ms(), 1u + 1 + 5000);
        EXPECT_TRUE(silent.pop_output()) << "the switch report reached the device";
    }
}

} // namespace
} // namespace kw
