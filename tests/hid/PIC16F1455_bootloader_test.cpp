/*
 * Tests PIC16F1455_bootloader's loop-module calls against a scripted HID device. The device
 * answers each write with a payload from reply_data whose byte 0 echoes the command byte, shifted
 * by echo_offset. The tests check the requests byte by byte: command codes 0x60, 0x61, 0x62 and
 * 0x70; 100 flags packed one bit each into bytes 1 to 13; and the option word low byte first. They
 * also check error handling. A wrong echo zeroes flag tables but not the option word, a failed
 * transfer leaves the caller's data alone, and an unconnected object writes nothing and never
 * waits.
 */
#include "hid/PIC16F1455_bootloader.hpp"
#include "support/Recording_context.hpp"
#include "support/Scripted_hid.hpp"

#include <gtest/gtest.h>

namespace kw {
namespace {

using test::Payload;

// A loop module behind the dongle that echoes the command and answers with `reply_data`.
struct Loop_module : ::testing::Test {
    test::Scripted_platform platform;
    Virtual_clock clock;
    // Registered before SetUp connects, so connect finds this device.
    std::shared_ptr<test::Scripted_device> dev = platform.add("HID\\VID_ABCD&PID_BBBB&REV_0100");
    Payload reply_data{};
    int echo_offset = 0; // added to the echoed command byte
    test::Recording_context context;
    PIC16F1455_bootloader cmd{platform, clock, context};

    void SetUp() override
    {
        // r[0] is the report number, so r[1] is the command byte. It comes back in byte 0, shifted
        // by echo_offset.
        dev->on_write = [this](test::Scripted_device& d, const test::Report& r) {
            Payload p = reply_data;
            p[0] = std::uint8_t(r[1] + echo_offset);
            d.answer(p);
        };
        // A failed ASSERT in SetUp skips the test body.
        ASSERT_TRUE(cmd.connect("B"));
    }
    Payload request(std::size_t i = 0) const
    {
        Payload p{};
        // The i-th report the device received, without its leading report number. at() throws if
        // fewer were written.
        std::copy(dev->written.at(i).begin() + 1, dev->written.at(i).end(), p.begin());
        return p;
    }
};

TEST_F(Loop_module, WriteInSystemPacksAnyNonzeroFlag)
{
    std::uint8_t flags[100] = {};
    flags[0] = 1;
    flags[9] = 2;
    flags[63] = 255;
    flags[96] = 1;
    flags[99] = 7;
    ASSERT_TRUE(cmd.write_in_system(flags));
    Payload expected{};
    // Flag n goes to byte 1 + n / 8, bit n % 8. Flag 9 lands in byte 2 bit 1 (0x02), flag 63 in
    // byte 8 bit 7 (0x80), and flags 96 and 99 in byte 13 bits 0 and 3 (0x09).
    expected[0] = 0x61;
    expected[1] = 0x01;      // flag 0
    expected[2] = 0x02;      // flag 9
    expected[8] = 0x80;      // flag 63
    expected[13] = 0x09;     // flags 96 and 99; bits 4..7 stay 0
    EXPECT_EQ(request(), expected);
}

TEST_F(Loop_module, ReadTablesUnpackAndIgnoreTheSpareBits)
{
    reply_data[1] = 0x81;  // flags 0 and 7
    // Byte 7 bit 4 is flag 6 * 8 + 4 = 52. In byte 13 only bit 3, flag 99, is kept.
    reply_data[7] = 0x10;  // flag 52
    reply_data[13] = 0xF8; // flag 99; bits 4..7 ignored
    // Both reads share one reply and must unpack it the same way. They are sent in this order,
    // which gives request(0) and request(1).
    for (auto read : {&PIC16F1455_bootloader::read_in_system, &PIC16F1455_bootloader::read_present}) {
        std::uint8_t flags[100];
        std::fill(std::begin(flags), std::end(flags), 9);
        ASSERT_TRUE((cmd.*read)(flags));
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(flags[i], (i == 0 || i == 7 || i == 52 || i == 99) ? 1 : 0) << i;
    }
    EXPECT_EQ(request(0)[0], 0x60);
    EXPECT_EQ(request(1)[0], 0x62);
    // The read request carries the command byte and nothing else.
    EXPECT_EQ(request(1), (Payload{0x62}));
}

TEST_F(Loop_module, WrongEchoFailsAndClearsOnlyFlagTables)
{
    // Every echo is off by one. Nonzero reply bytes would show if a rejected reply were unpacked
    // anyway.
    echo_offset = 1;
    reply_data[1] = 0xFF;
    reply_data[2] = 0x12;
    std::uint8_t flags[100];
    std::fill(std::begin(flags), std::end(flags), 7);
    EXPECT_FALSE(cmd.read_present(flags));
    EXPECT_TRUE(std::all_of(std::begin(flags), std::end(flags), [](auto f) { return f == 0; }));
    std::uint16_t word = 0xBEEF;
    EXPECT_FALSE(cmd.read_options(&word));
    // A wrong echo zeroes flag tables but leaves the option word as it was.
    EXPECT_EQ(word, 0xBEEF);
    EXPECT_FALSE(cmd.write_options(5));
    EXPECT_FALSE(cmd.write_in_system(flags));
}

TEST_F(Loop_module, OptionWordLeastSignificantByteFirst)
{
    reply_data[1] = 0x34;
    reply_data[2] = 0x12;
    std::uint16_t word = 0;
    ASSERT_TRUE(cmd.read_options(&word));
    EXPECT_EQ(word, 0x1234);
    ASSERT_TRUE(cmd.write_options(0xA55A));
    // request(1) because read_options was request 0. 0xA55A goes out as 0x5A, then 0xA5.
    EXPECT_EQ(request(1), (Payload{0x70, 0x5A, 0xA5}));
}

TEST_F(Loop_module, FailedTransferLeavesTheCallersDataAlone)
{
    dev->on_write = nullptr; // the dongle never answers
    std::uint8_t flags[100];
    std::fill(std::begin(flags), std::end(flags), 7);
    EXPECT_FALSE(cmd.read_in_system(flags));
    EXPECT_TRUE(std::all_of(std::begin(flags), std::end(flags), [](auto f) { return f == 7; }));
    // Now the write itself fails instead of going unanswered.
    dev->write_fails = true;
    std::uint16_t word = 3;
    EXPECT_FALSE(cmd.read_options(&word));
    EXPECT_EQ(word, 3);
}

TEST(Loop_module_unconnected, SendsNothing)
{
    test::Scripted_platform platform;
    Virtual_clock clock;
    test::Recording_context context;
    PIC16F1455_bootloader cmd(platform, clock, context);
    EXPECT_FALSE(cmd.connect("B"));
    // Added after the failed connect, so the unconnected object never reaches it.
    auto dev = platform.add("HID\\VID_ABCD&PID_BBBB&REV_0100");
    std::uint8_t flags[100] = {};
    std::uint16_t word = 0;
    EXPECT_FALSE(cmd.read_in_system(flags));
    EXPECT_FALSE(cmd.write_in_system(flags));
    EXPECT_FALSE(cmd.read_present(flags));
    EXPECT_FALSE(cmd.write_options(1));
    EXPECT_FALSE(cmd.read_options(&word));
    EXPECT_TRUE(dev->written.empty());
    EXPECT_EQ(clock.wait_count(), 0u);
}

} // namespace
} // namespace kw
