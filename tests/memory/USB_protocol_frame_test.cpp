// The frames the tool writes to the panel module, byte for byte, and the pieces they
// are made of: CRC-16/ARC, the frame-length tables and the protocol version.
#include "support/Scripted_panel.hpp"
#include "memory/USB_protocol.hpp"
#include "memory/USB_protocol_crc.hpp"
#include "memory/USB_protocol_version.hpp"
#include "platform/Clock.hpp"

#include "support/Recording_context.hpp"
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace kw {
namespace {

using test::Payload;

// CRC-16/ARC over "123456789" must give its standard check value. The second input is the first
// five bytes of the start_scan_0 frame below, whose last two bytes are this CRC, high byte first.
// A zero length gives 0.
TEST(Crc16_arc, matches_check_value_and_a_known_frame)
{
    const char* digits = "123456789";
    EXPECT_EQ(crc16_arc(reinterpret_cast<const std::uint8_t*>(digits), 9), 0xBB3D);
    const std::uint8_t start_scan[] = {0x10, 0x10, 0x02, 0x71, 0x00};
    EXPECT_EQ(crc16_arc(start_scan, sizeof start_scan), 0x9340);
    EXPECT_EQ(crc16_arc(start_scan, 0), 0);
}

// One request: the call that should write it and the bytes expected at the start of the 64-byte
// payload.
struct Frame_case {
    const char* name;
    std::function<void(USB_protocol&)> operation;
    std::vector<std::uint8_t> expected; // the rest of the 64 bytes must be zero
};

class USB_request_frames : public ::testing::TestWithParam<Frame_case> {};

TEST_P(USB_request_frames, are_written_byte_for_byte)
{
    test::Scripted_panel panel;
    Virtual_clock clock;
    test::Recording_context context;
    USB_protocol protocol(Protocol_version::parse("5.8"), nullptr, panel.platform, clock, context);
    ASSERT_TRUE(protocol.open_module());
    GetParam().operation(protocol);

    const auto sent = panel.sent();
    // Each operation writes exactly one frame, including the ones that expect a reply, such as
    // fetch_detector_frame and read_scan_result.
    ASSERT_EQ(sent.size(), 1u);
    // Value-initialised, so every byte past the expected prefix must also be zero in the sent
    // payload.
    Payload expected{};
    std::copy(GetParam().expected.begin(), GetParam().expected.end(), expected.begin());
    EXPECT_EQ(sent[0], expected);
    // The first byte of the raw write is the report number and must be 0.
    EXPECT_EQ(panel.device->written[0][0], 0) << "report number";
}

// start_scan_0 ends in the CRC checked in Crc16_arc. v5_mode is the only frame here that does not
// open with 0x10 0x10.
const Frame_case frame_cases[] = {
    {"start_scan_0", [](USB_protocol& p) { p.start_scan(0); }, {0x10, 0x10, 0x02, 0x71, 0x00, 0x93, 0x40}},
    {"scan_lock_250", [](USB_protocol& p) { p.scan_lock(250); }, {0x10, 0x10, 0x02, 0x70, 0xFA, 0x40, 0xC1}},
    {"line_off", [](USB_protocol& p) { p.set_line_voltage(0, 0); },
     {0x10, 0x10, 0x03, 0x76, 0x00, 0x00, 0xCD, 0x22}},
    {"line_default", [](USB_protocol& p) { p.set_line_voltage(250, 250); },
     {0x10, 0x10, 0x03, 0x76, 0xFA, 0xFA, 0x2E, 0xE0}},
    {"detector_frame",
     [](USB_protocol& p) { p.send_detector_frame({0x05, 0xBB, 0x00, 0x10, 0, 0, 0, 0, 0x1F}); },
     {0x10, 0x10, 0x0A, 0x72, 0x05, 0xBB, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x1F, 0x99, 0x4B}},
    {"fetch_detector_frame",
     [](USB_protocol& p) {
         // The fetched frame is discarded; only the request bytes matter here.
         USB_protocol::Frame9 f;
         p.fetch_detector_frame(f);
     },
     {0x10, 0x10, 0x01, 0x73, 0x70, 0x45}},
    {"read_scan_result",
     [](USB_protocol& p) {
         Loop_presence present;
         p.read_scan_result(present);
     },
     {0x10, 0x10, 0x01, 0x74, 0xB2, 0x04}},
    {"password_code_12",
     [](USB_protocol& p) {
         std::uint8_t code = 0;
         std::string text;
         // The data is given as hex text: "0431323334" becomes the five bytes 0x04 0x31 0x32 0x33
         // 0x34.
         p.send_usb_frame_v2(12, "0431323334", code, text);
     },
     {0x10, 0x10, 0x06, 0x0C, 0x04, 0x31, 0x32, 0x33, 0x34, 0xD4, 0xE1}},
    {"v5_mode", [](USB_protocol& p) { p.send_v5_comm_mode(); }, {0xF5, 0x00}},
};

// Each case's name becomes its test name, so names must stay unique and be valid identifiers.
INSTANTIATE_TEST_SUITE_P(Panel, USB_request_frames, ::testing::ValuesIn(frame_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(USB_request_frames_short_text, leaves_missing_data_zero)
{
    test::Scripted_panel panel;
    Virtual_clock clock;
    test::Recording_context context;
    USB_protocol protocol(Protocol_version::parse("5.8"), nullptr, panel.platform, clock, context);
    ASSERT_TRUE(protocol.open_module());
    std::uint8_t code = 0;
    std::string text;
    // The hex text is shorter than code 12's five data bytes. "04313" yields 0x04 0x31, the
    // unpaired last digit is dropped and the remaining bytes stay zero.
    protocol.send_usb_frame_v2(12, "04313", code, text);
    const Payload expected = test::frame_of(12, {0x04, 0x31, 0x00, 0x00, 0x00});
    EXPECT_EQ(panel.sent().at(0), expected);
}

TEST(Protocol_version, parses_like_c_decimals)
{
    struct Case {
        const char* text;
        int major, minor;
    } cases[] = {{"5.8", 5, 8}, {"5.2", 5, 2}, {" 6.-1", 6, -1}, {"+7.12x", 7, 12},
                 {"abc", 0, 0}, {"5", 5, 0},   {"", 0, 0},      {"1.2.3", 1, 2}};
    // Parsing behaves like reading two C integers: leading spaces and signs are accepted, digits
    // stop at the first other character, a missing or unreadable part is 0, and anything after the
    // minor number is ignored.
    for (const auto& c : cases) {
        const auto v = Protocol_version::parse(c.text);
        EXPECT_EQ(v.major, c.major) << c.text;
        EXPECT_EQ(v.minor, c.minor) << c.text;
    }
    // A default-constructed version is 0.0, the same as an unparsable one.
    const Protocol_version zero;
    EXPECT_EQ(zero.major, 0);
    EXPECT_EQ(zero.minor, 0);
}

TEST(Protocol_version, orders_by_major_then_minor)
{
    const auto v = [](const char* t) { return Protocol_version::parse(t); };
    // The major number decides first; the minor number only breaks ties, and equal versions are
    // not older.
    EXPECT_TRUE(v("5.2").older_than(v("5.8")));
    EXPECT_TRUE(v("4.9").older_than(v("5.0")));
    EXPECT_FALSE(v("5.8").older_than(v("5.2")));
    EXPECT_FALSE(v("5.2").older_than(v("5.2")));
    EXPECT_FALSE(v("6.0").older_than(v("5.9")));
}

TEST(Frame_length_tables, follow_the_selected_version)
{
    struct Entry {
        int code, request, reply;
    };
    // Codes with their base request and reply data lengths; any code not listed must have zero for
    // both.
    const Entry base[] = {{0, 0, 2},    {1, 2, 2},    {2, 1, 2},    {3, 16, 16},  {4, 2, 16},   {5, 14, 14},
                          {6, 1, 14},   {7, 25, 25},  {8, 1, 25},   {9, 3, 3},    {10, 1, 3},   {11, 5, 5},
                          {12, 5, 1},   {13, 3, 3},   {14, 0, 3},   {15, 3, 3},   {16, 0, 3},   {18, 30, 30},
                          {19, 1, 30},  {20, 12, 12}, {21, 0, 12},  {30, 3, 0},   {32, 4, 4},   {33, 0, 4},
                          {48, 0, 2},   {49, 2, 12},  {53, 26, 26}, {240, 22, 22}};
    for (const char* version : {"5.2", "5.8", "4.0", "6.0"}) {
        const Frame_lengths lengths(Protocol_version::parse(version));
        // Only versions newer than 5.2 (here 5.8 and 6.0) add four bytes to code 7 in both
        // directions and to code 8's reply.
        const bool newer = Protocol_version::parse("5.2").older_than(Protocol_version::parse(version));
        int listed = 0;
        for (int code = 0; code < 256; ++code) {
            const Entry* e = nullptr;
            for (const auto& b : base)
                if (b.code == code)
                    e = &b;
            int request = e ? e->request : 0, reply = e ? e->reply : 0;
            if (newer && code == 7) {
                request += 4;
                reply += 4;
            }
            if (newer && code == 8)
                reply += 4;
            listed += e != nullptr;
            EXPECT_EQ(lengths.request_data_length(std::uint8_t(code)), request) << version << " code " << code;
            EXPECT_EQ(lengths.reply_data_length(std::uint8_t(code)), reply) << version << " code " << code;
        }
        // Checks the table itself: all 28 listed codes were visited.
        EXPECT_EQ(listed, 28);
    }
    // A default Frame_lengths follows the newer table: 25 + 4 = 29.
    EXPECT_EQ(Frame_lengths().request_data_length(7), 29) << "the panel the tool talks to";
    EXPECT_EQ(Frame_lengths().reply_data_length(8), 29);
    EXPECT_EQ(Frame_lengths(Protocol_version::parse("5.2")).request_data_length(7), 25);
}

} // namespace
} // namespace kw
