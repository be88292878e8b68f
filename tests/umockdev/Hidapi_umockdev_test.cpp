// The real hidapi binding (libhidapi-hidraw, loaded at run time) end to end against
// the simulated dongle firmware behind emulated hidraw nodes.
#include "umockdev/Hidraw_testbed.hpp"

#include "config/KRV58_procedures.hpp"
#include "hid/Hidapi_platform.hpp"
#include "support/Recording_context.hpp"
#include "hid/PIC16F1455_bootloader.hpp"
#include "memory/MSP430_bootloader_USB.hpp"
#include "sim/Dongle_model.hpp"
#include "sim/Loop_module_model.hpp"

#include <clocale>
#include <sstream>

namespace kw {
namespace {

using test::Fake_hidraw;
using test::Hidraw_identity;
using test::Sim_hidraw;

struct Hidapi_dongle : test::Hidraw_test {
    test::Hidraw_clock clock;
    test::Recording_context context;
    // The platform writes its library load and unload messages to the recording context's console,
    // and the tests compare that console text exactly.
    Hidapi_platform platform{context.console()};
    std::shared_ptr<Detector_model> detector = std::make_shared<Detector_model>();
    // The dongle model is kind B, and SetUp gives it a detector, so a Sim_hidraw built from it
    // answers for that detector through the dongle.
    std::shared_ptr<Dongle_model> dongle = std::make_shared<Dongle_model>(Dongle_model::Kind::B);

    void SetUp() override
    {
        Hidraw_test::SetUp();
        dongle->attach_detector(detector);
    }

    // Clears the context first, so the failure message carries only this open's console output;
    // EXPECT rather than ASSERT lets the caller go on with the accessor even if opening failed.
    std::unique_ptr<MSP430_bootloader_USB> open_accessor()
    {
        context.clear();
        auto usb = std::make_unique<MSP430_bootloader_USB>(platform, clock, context, Cmpl::automatic);
        const bool opened = usb->open("B");
        const std::string out = context.console_text();
        EXPECT_TRUE(opened) << out;
        return usb;
    }
};

// Enumeration lists all three nodes, the foreign vendor included, and forms each hardware
// identifier from vendor, product and release as four upper-case hex digits, e.g. release 0x02A0
// gives REV_02A0.
TEST_F(Hidapi_dongle, EnumerationGivesWindowsFormHardwareIdentifiers)
{
    Fake_hidraw b(testbed, 0, {0xABCD, 0xBBBB, 0x0100, "Kestrel Łódź", "Dongle B"});
    Fake_hidraw panel(testbed, 1, {0xABCD, 0x0003, 0x02A0, "Kestrel", "LNK36"});
    Fake_hidraw other(testbed, 2, {0x1234, 0x5678, 0x0001, "Other", "Mouse"});
    // hidapi converts the device strings with the process locale, as the program sets it.
    const std::string old_locale = std::setlocale(LC_CTYPE, nullptr);
    // With C.UTF-8 the non-ASCII manufacturer string comes back unchanged, as checked below.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    context.clear();
    auto session = platform.open_session();
    ASSERT_TRUE(session->loaded());
    auto table = session->enumerate();
    // Only the main library is loaded here; the string library appears later, on the first string
    // query of an opened handle.
    EXPECT_EQ(context.console_text(), "Dynamic DLL load, libhidapi-hidraw.so.0...OK");
    ASSERT_EQ(table.size(), 3u);
    // Sorting by path makes the checks independent of enumeration order; node numbers 0, 1, 2
    // become /dev/hidraw0, 1, 2.
    std::sort(table.begin(), table.end(), [](const auto& x, const auto& y) { return x.path < y.path; });
    EXPECT_EQ(table[0].path, "/dev/hidraw0");
    EXPECT_EQ(table[0].hardware_id, "HID\\VID_ABCD&PID_BBBB&REV_0100");
    EXPECT_EQ(table[0].manufacturer, "Kestrel Łódź");
    EXPECT_EQ(table[0].product, "Dongle B");
    EXPECT_EQ(table[1].hardware_id, "HID\\VID_ABCD&PID_0003&REV_02A0");
    EXPECT_EQ(table[2].hardware_id, "HID\\VID_1234&PID_5678&REV_0001");
    std::setlocale(LC_CTYPE, old_locale.c_str());

    // Opened handles answer the string queries (the string library loads on first use).
    std::string error;
    context.clear();
    // Opens the panel node by path, not by search.
    auto handle = session->open("/dev/hidraw1", error);
    ASSERT_NE(handle, nullptr) << error;
    EXPECT_EQ(handle->manufacturer_string(), std::optional<std::string>("Kestrel"));
    EXPECT_EQ(handle->product_string(), std::optional<std::string>("LNK36"));
    EXPECT_EQ(context.console_text(), "Dynamic HID DLL load, libhidapi-hidraw.so.0...OK");
    context.clear();
    // The handle goes before the session, and the expected text shows the string library unloaded
    // before the main one.
    handle.reset();
    session.reset();
    EXPECT_EQ(context.console_text(), "\nDynamic HID DLL unload\nDynamic DLL unload");
}

TEST_F(Hidapi_dongle, RawExchangeKeepsReportBoundaries)
{
    Fake_hidraw node(testbed, 0, {0xABCD, 0xBBBB});
    // The written report carries report number 0 in front, so r[1] is out[0] and r[64] is out[63];
    // for i = 3 the answer has 4 in byte 0 and 0xA3 in byte 63.
    node.on_output = [](Fake_hidraw& d, const test::Hidraw_report& r) {
        test::Hidraw_report answer(64, 0);
        answer[0] = std::uint8_t(r[1] + 1);
        answer[63] = r[64];
        d.push_input(answer);
    };
    context.clear();
    {
        HID_device link(platform, clock, context);
        ASSERT_TRUE(link.search("vid_abcd&pid_bbbb", true));
        // Twenty round trips, each answer checked against its own request, show that reports are
        // neither merged nor shifted.
        for (int i = 0; i < 20; ++i) {
            std::uint8_t out[64] = {std::uint8_t(i)}, in[64];
            out[63] = std::uint8_t(0xA0 + i);
            ASSERT_TRUE(link.send(out, false));
            ASSERT_TRUE(link.receive(in, false)) << i;
            EXPECT_EQ(in[0], i + 1);
            EXPECT_EQ(in[63], 0xA0 + i);
        }
        // A written report is still queued in the node, so its framing can be checked after the
        // loop.
        auto written = node.pop_output();
        ASSERT_TRUE(written);
        EXPECT_EQ(written->size(), 65u); // report number 0 in front of 64 bytes
        EXPECT_EQ((*written)[0], 0);

        // Nothing answers: 250 polls, then a failure and 64 zero bytes.
        node.on_output = nullptr;
        std::uint8_t in[64];
        std::fill(std::begin(in), std::end(in), 0xEE);
        ASSERT_TRUE(link.send(in, false));
        EXPECT_FALSE(link.receive(in, true));
        EXPECT_TRUE(std::all_of(std::begin(in), std::end(in), [](auto b) { return b == 0; }));
        EXPECT_TRUE(context.contains("HID device receiving counter = 250"));
    }
}

// The accessor goes through the simulated dongle firmware to the detector model, so every check
// reads the model's own words.
TEST_F(Hidapi_dongle, FullConfigurationReadAndWrite)
{
    Sim_hidraw node(testbed, 0, dongle, clock);
    auto usb = open_accessor();
    std::int32_t info = 0, value = 0;
    ASSERT_EQ(usb->get_info(info, value), OK);
    EXPECT_EQ(info, 62);
    EXPECT_EQ(value, 4660);

    KRV58_procedures proc(usb.get());
    // The difference in the model's report count pins the number of output reports a full
    // configuration read uses.
    const auto before = dongle->report_count();
    ASSERT_TRUE(proc.read_config()) << proc.error_text();
    EXPECT_EQ(dongle->report_count() - before, 23u);
    EXPECT_EQ(proc.config().SP, detector->word(krv58::address::SP));

    auto values = proc.config();
    values.SP = 200;
    values.HC = 33;
    proc.set_config(values);
    std::ostringstream ignored;
    // Trace output of the write goes to a stream that is never read.
    proc.set_trace_stream(&ignored);
    ASSERT_TRUE(proc.write_config()) << proc.error_text();
    EXPECT_EQ(detector->word(krv58::address::SP), 200);
    EXPECT_EQ(detector->word(krv58::address::HC), 33);
    // Writing the configuration also leaves the detector's backup erased.
    EXPECT_TRUE(detector->backup_erased());

    context.clear();
    usb.reset();
    // A fresh accessor and fresh procedures read the new values back, so they come from the
    // detector model and not from anything the first pair kept.
    usb = open_accessor();
    KRV58_procedures again(usb.get());
    ASSERT_TRUE(again.read_config()) << again.error_text();
    EXPECT_EQ(again.config().SP, 200);
    EXPECT_EQ(again.config().HC, 33);
    context.clear();
    usb.reset();
}

TEST_F(Hidapi_dongle, LoopModuleCommands)
{
    Loop_module_setup setup;
    // Only addresses 4 and 99 are present, so the loop below checks both ends of the 100 flags.
    setup.present[4] = setup.present[99] = true;
    setup.options = 0x1234;
    auto module = std::make_shared<Loop_module_model>(setup);
    dongle->attach_loop_module(module);
    Sim_hidraw node(testbed, 0, dongle, clock);
    context.clear();
    {
        PIC16F1455_bootloader cmd(platform, clock, context);
        ASSERT_TRUE(cmd.connect("B"));
        std::uint8_t flags[100];
        ASSERT_TRUE(cmd.read_present(flags));
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(flags[i], (i == 4 || i == 99) ? 1 : 0) << i;
        std::uint16_t options = 0;
        ASSERT_TRUE(cmd.read_options(&options));
        EXPECT_EQ(options, 0x1234);
        // Writes the flags just read back as the in-system set; the model is checked after the
        // command object has gone out of scope.
        ASSERT_TRUE(cmd.write_in_system(flags));
    }
    EXPECT_TRUE(module->in_system()[4]);
    EXPECT_TRUE(module->in_system()[99]);
}

TEST_F(Hidapi_dongle, DongleUnpluggedInTheMiddleOfARead)
{
    Sim_hidraw node(testbed, 0, dongle, clock);
    auto usb = open_accessor();
    // Output reports are counted from the node's creation, so the eleventh one since then unplugs
    // the device partway through the read.
    node.unplug_after(10);
    KRV58_procedures proc(usb.get());
    EXPECT_FALSE(proc.read_config());
    EXPECT_FALSE(proc.error_text().empty());
    std::uint16_t w1 = 0, w2 = 0;
    const int after = usb->read_2_words(krv58::SEG_C, w1, w2);
    // Either error code is accepted for a read after the device has gone.
    EXPECT_TRUE(after == LINK_ERROR || after == NO_ANSWER) << after;
    context.clear();
    EXPECT_FALSE(usb->open("B")); // gone from the enumeration too
    const std::string out = context.console_text();
    EXPECT_NE(out.find("Error! Recreating device B..."), std::string::npos);
    context.clear();
    usb.reset();
}

// A library name that cannot load makes open fail, makes reads return LINK_ERROR, and keeps every
// report away from the dongle model.
TEST_F(Hidapi_dongle, MachineWithoutHidapiFindsNothingAndGoesOn)
{
    Sim_hidraw node(testbed, 0, dongle, clock);
    Hidapi_platform missing(context.console(), "libhidapi-kestrel-missing.so.0");
    context.clear();
    {
        MSP430_bootloader_USB usb(missing, clock, context, Cmpl::automatic);
        EXPECT_FALSE(usb.open("B"));
        std::uint16_t w1 = 0, w2 = 0;
        EXPECT_EQ(usb.read_2_words(krv58::SEG_C, w1, w2), LINK_ERROR);
    }
    const std::string out = context.console_text();
    EXPECT_NE(out.find("Dynamic DLL load, libhidapi-kestrel-missing.so.0...Error"), std::string::npos);
    EXPECT_EQ(dongle->report_count(), 0u);
}

TEST_F(Hidapi_dongle, DeviceThatCannotBeOpenedIsReportedWithTheSystemError)
{
    Sim_hidraw node(testbed, 0, dongle, clock);
    // Take the device node away while the sysfs records stay: enumeration still
    // lists the dongle, opening it fails.
    const std::string dev = std::string(g_getenv("UMOCKDEV_DIR")) + "/dev/hidraw0";
    // Only the device node is moved; the sysfs records stay, so the search below still finds the
    // dongle.
    ASSERT_EQ(std::rename(dev.c_str(), (dev + ".away").c_str()), 0) << dev;
    context.clear();
    {
        HID_device link(platform, clock, context);
        EXPECT_FALSE(link.search("VID_ABCD&PID_BBBB", true));
        // The hardware identifier is kept from enumeration even though opening failed.
        EXPECT_EQ(link.device_ID(), "HID\\VID_ABCD&PID_BBBB&REV_0100");
    }
    // The node is put back before the assertions, so a failing ASSERT below does not leave it
    // moved.
    std::rename((dev + ".away").c_str(), dev.c_str());
    const auto& lines = context.lines();
    const auto it = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        // rfind with position 0 matches only at the start, so this finds the line by its prefix
        // whatever system error follows.
        return l.rfind("HID device found but could not be opened: /dev/hidraw0: ", 0) == 0;
    });
    ASSERT_NE(it, lines.end());
    EXPECT_EQ(*it, "HID device found but could not be opened: /dev/hidraw0: No such file or directory");
}

} // namespace
} // namespace kw
