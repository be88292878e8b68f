// How the panel protocol judges what the module answers: every malformed, foreign or
// missing reply is a plain false, and nothing is read past the 64-byte report.
#include "support/Scripted_panel.hpp"
#include "memory/USB_protocol.hpp"
#include "platform/Clock.hpp"

#include "support/Recording_context.hpp"
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kw {
namespace {

using test::frame_of;
using test::Payload;

// Every test starts from an opened module link on a scripted panel, and each request gets whatever
// reply reply_with last installed.
class USB_protocol_replies : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The identity and reopen tests rely on this first open having succeeded, which leaves two
        // live handles and two opens on the device.
        ASSERT_TRUE(protocol.open_module());
    }
    void reply_with(std::optional<Payload> reply)
    {
        // The lambda holds its own copy of reply, so the same optional answer, or none, comes back
        // for every request until reply_with is called again.
        panel.responder = [reply](const Payload&) { return reply; };
    }

    test::Scripted_panel panel;
    Virtual_clock clock;
    test::Recording_context context;
    // Declared after panel, clock and context, so those are constructed before it: members
    // initialise in declaration order.
    USB_protocol protocol{Protocol_version::parse("5.8"), nullptr, panel.platform, clock, context};
};

Payload with_byte(Payload p, std::size_t at, std::uint8_t value)
{
    p[at] = value;
    return p;
}

// Writes the CRC-16/ARC of the first covered bytes, high byte first, right after them. For
// example, a CRC of 0x1234 with covered 5 puts 0x12 in byte 5 and 0x34 in byte 6. covered + 1 must
// lie inside the payload.
Payload with_crc(Payload p, std::size_t covered)
{
    const std::uint16_t crc = crc16_arc(p.data(), covered);
    p[covered] = std::uint8_t(crc >> 8);
    p[covered + 1] = std::uint8_t(crc & 0xFF);
    return p;
}

// A frame whose length byte says 59: it fills the report to the last byte.
Payload full_length_frame(std::uint8_t letter)
{
    // With the two 0x10 bytes, the length byte and the letter ahead of them and two CRC bytes
    // after, 58 data bytes make 4 + 58 + 2 = 64 bytes.
    return frame_of(letter, std::vector<std::uint8_t>(58, 0x5A));
}

struct Letter_reply_case {
    const char* name;
    std::optional<Payload> reply;
    bool expected;
};

class Letter_replies : public USB_protocol_replies, public ::testing::WithParamInterface<Letter_reply_case> {};

TEST_P(Letter_replies, are_accepted_only_when_well_formed_and_matching)
{
    reply_with(GetParam().reply);
    // start_scan accepts only a reply carrying the letter 'q', so these cases vary the frame
    // around good_q.
    EXPECT_EQ(protocol.start_scan(0), GetParam().expected);
}

const Payload good_q = frame_of('q', {});

// Byte 2 is the length and byte 3 the letter. With no data, bytes 4 and 5 are the CRC, and the two
// crc cases flip one bit in each. A length of 60 on a full frame would put its CRC one byte past
// the 64-byte report, and 255 far past it. The garbage case has a plausible header but a CRC that
// does not match.
const Letter_reply_case letter_cases[] = {
    {"matching_letter", good_q, true},
    {"matching_letter_with_extra_data", frame_of('q', {1, 2, 3}), true},
    {"frame_filling_the_report", full_length_frame('q'), true},
    {"other_letter", frame_of('p', {}), false},
    {"bad_crc_low", with_byte(good_q, 5, std::uint8_t(good_q[5] ^ 1)), false},
    {"bad_crc_high", with_byte(good_q, 4, std::uint8_t(good_q[4] ^ 0x80)), false},
    {"length_past_report", with_byte(full_length_frame('q'), 2, 60), false},
    {"length_255", with_byte(good_q, 2, 0xFF), false},
    {"all_zero_report", Payload{}, false},
    {"refusal_0xAA", test::payload_of({0xAA}), false},
    {"garbage", test::payload_of({0x10, 0x10, 0x01, 'q', 0xDE, 0xAD}), false},
    {"no_reply", std::nullopt, false},
};

// The name callback makes each case's name the test's suffix, so names must stay unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Panel, Letter_replies, ::testing::ValuesIn(letter_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(USB_protocol_replies, missing_reply_polls_five_thousand_times)
{
    reply_with(std::nullopt);
    // With no reply the read keeps polling up to its limit, and the count of 5000 pins that limit.
    EXPECT_FALSE(protocol.scan_lock(250));
    EXPECT_EQ(panel.device->read_attempts, 5000);
}

TEST_F(USB_protocol_replies, nothing_is_sent_without_a_found_module)
{
    test::Scripted_platform empty;
    USB_protocol lonely(Protocol_version::parse("5.8"), nullptr, empty, clock, context);
    EXPECT_FALSE(lonely.open_module());
    EXPECT_FALSE(lonely.start_scan(0));
    EXPECT_FALSE(lonely.send_raw_usb_frame());
    // No wait on the clock shows that no exchange, and so no poll loop, was ever started.
    EXPECT_EQ(clock.wait_count(), 0u);
}

TEST_F(USB_protocol_replies, failed_write_makes_no_read)
{
    panel.device->write_fails = true;
    reply_with(good_q);
    EXPECT_FALSE(protocol.start_scan(0));
    // A failed write must end the exchange before any read is tried.
    EXPECT_EQ(panel.device->read_attempts, 0);
}

TEST_F(USB_protocol_replies, fetch_copies_the_detector_reply_or_leaves_zeros)
{
    const std::vector<std::uint8_t> detector = {0x05, 0xBB, 0x00, 0x10, 0x34, 0x12, 0x78, 0x56, 0x99};
    reply_with(frame_of('s', detector));
    USB_protocol::Frame9 frame;
    // Prefilling with 0xEE makes any byte left unwritten visible. The failure cases then require
    // all zeros, so a refused reply clears the frame rather than leaving it as it was.
    frame.fill(0xEE);
    ASSERT_TRUE(protocol.fetch_detector_frame(frame));
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), detector.begin()));

    // The bad replies are a wrong letter, an empty 's' reply, and one carrying 8 bytes, one short
    // of the 9 the frame needs.
    for (const auto& bad : {frame_of('r', detector), frame_of('s', {}), frame_of('s', {1, 2, 3, 4, 5, 6, 7, 8})}) {
        reply_with(bad);
        frame.fill(0xEE);
        EXPECT_FALSE(protocol.fetch_detector_frame(frame));
        EXPECT_EQ(frame, USB_protocol::Frame9{});
    }
}

TEST_F(USB_protocol_replies, scan_result_unpacks_the_bitmap_least_significant_bit_first)
{
    std::vector<std::uint8_t> bitmap(13, 0);
    bitmap[0] = 0x01;  // address 0
    bitmap[12] = 0x80; // address 103: beyond the loop
    reply_with(frame_of('t', bitmap));
    Loop_presence present;
    // Starting from all true proves that every entry is rewritten. Afterwards only address 0 is
    // set, and bit 7 of byte 12 (12 * 8 + 7 = 103) finds no entry to set.
    present.fill(true);
    ASSERT_TRUE(protocol.read_scan_result(present));
    EXPECT_TRUE(present[0]);
    EXPECT_EQ(std::count(present.begin(), present.end(), true), 1);

    bitmap.assign(13, 0);
    bitmap[0] = 0x22;  // 1, 5
    bitmap[2] = 0x01;  // 16
    bitmap[12] = 0x08; // 99
    reply_with(frame_of('t', bitmap));
    ASSERT_TRUE(protocol.read_scan_result(present));
    // Address a is bit a % 8 of byte a / 8. So 0x22 sets bits 1 and 5 of byte 0, bit 0 of byte 2
    // is 16, and 0x08 in byte 12 is 12 * 8 + 3 = 99.
    for (std::size_t a = 0; a < present.size(); ++a)
        EXPECT_EQ(present[a], a == 1 || a == 5 || a == 16 || a == 99) << a;
}

TEST_F(USB_protocol_replies, scan_result_too_short_for_the_bitmap_is_refused)
{
    // 13 bitmap bytes are needed. 12 are refused even with every bit set, and no entry is set.
    reply_with(frame_of('t', std::vector<std::uint8_t>(12, 0xFF)));
    Loop_presence present{};
    EXPECT_FALSE(protocol.read_scan_result(present));
    EXPECT_EQ(std::count(present.begin(), present.end(), true), 0);
}

struct Code_reply_case {
    const char* name;
    std::optional<Payload> reply;
    bool expected;
    int reply_code;          // -1: not looked at
    const char* reply_text;  // nullptr: left as it was
};

class Code_replies : public USB_protocol_replies, public ::testing::WithParamInterface<Code_reply_case> {};

TEST_P(Code_replies, set_the_out_values_and_the_result)
{
    reply_with(GetParam().reply);
    // 0xEE and "untouched" are sentinels that show which out values the call wrote.
    std::uint8_t code = 0xEE;
    std::string text = "untouched";
    // This sends request code 12 with its data given as hex text. On return, code holds the
    // reply's code byte and text holds the reply's data as hex.
    EXPECT_EQ(protocol.send_usb_frame_v2(12, "0431323334", code, text), GetParam().expected);
    if (GetParam().reply_code >= 0) {
        EXPECT_EQ(code, GetParam().reply_code);
    }
    EXPECT_EQ(text, GetParam().reply_text ? GetParam().reply_text : "untouched");
}

const Payload good_12 = frame_of(12, {0x04});

// The code byte, byte 3, is written out before any check, even when the call then fails. A foreign
// code 11 also fills text, while a 0xAA refusal, a zero first byte, a bad CRC or a garbage frame
// with code 18 set only the code. good_12 has one data byte, so its CRC sits in bytes 5 and 6.
const Code_reply_case code_cases[] = {
    {"accepted", good_12, true, 12, "04"},
    {"rejected_password_data", frame_of(12, {0x00}), true, 12, "00"},
    // The table, not byte 2, gives the reply length.
    {"length_byte_ignored", with_crc(test::payload_of({0x10, 0x10, 0x3B, 0x0C, 0x04}), 5), true, 12, "04"},
    {"other_code", frame_of(11, {1, 2, 3, 4, 5}), false, 11, "0102030405"},
    {"refusal_0xAA_skips_crc", test::payload_of({0xAA, 0x10, 0x02, 0x0C}), false, 0x0C, nullptr},
    {"first_byte_zero", with_byte(good_12, 0, 0x00), false, 12, nullptr},
    {"bad_crc", with_byte(good_12, 6, std::uint8_t(good_12[6] ^ 0xFF)), false, 12, nullptr},
    {"code_with_long_reply_and_garbage", test::payload_of({0x10, 0x10, 0x00, 18, 0xFF}), false, 18, nullptr},
    {"no_reply", std::nullopt, false, -1, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Panel, Code_replies, ::testing::ValuesIn(code_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(USB_protocol_replies, v5_mode_wants_0xF5_back)
{
    // A bare one-byte report is judged, with no frame or CRC around it, and only 0xF5 counts as
    // success.
    reply_with(test::payload_of({0xF5}));
    EXPECT_TRUE(protocol.send_v5_comm_mode());
    reply_with(test::payload_of({0xF4}));
    EXPECT_FALSE(protocol.send_v5_comm_mode());
    reply_with(std::nullopt);
    EXPECT_FALSE(protocol.send_v5_comm_mode());
}

TEST_F(USB_protocol_replies, identity_texts_come_from_the_module_link)
{
    // The scripted module's numbers come back as four upper-case hex digits with leading zeros,
    // and its strings come back unchanged.
    EXPECT_EQ(protocol.vid_text(), "ABCD");
    EXPECT_EQ(protocol.pid_text(), "0003");
    EXPECT_EQ(protocol.revision_text(), "0107");
    EXPECT_EQ(protocol.manufacturer_text(), "Kestrel");
    EXPECT_EQ(protocol.product_text(), "LNK36 USB");
}

TEST_F(USB_protocol_replies, reopening_replaces_the_link_and_closes_the_old_handles)
{
    // After SetUp's open two handles are live. Reopening opens two more and closes the old pair,
    // so the live count stays at 2 while opens reaches 4.
    EXPECT_EQ(panel.device->live_handles, 2);
    ASSERT_TRUE(protocol.open_module());
    EXPECT_EQ(panel.device->live_handles, 2);
    EXPECT_EQ(panel.device->opens, 4);
    panel.device->open_error = "Permission denied";
    // A failed open still closes the previous handles, leaving none live, yet the module stays
    // found.
    EXPECT_FALSE(protocol.open_module());
    EXPECT_EQ(panel.device->live_handles, 0);
    // Found but not opened: a frame may still be attempted, and fails cleanly.
    EXPECT_TRUE(protocol.module_link()->found());
    EXPECT_FALSE(protocol.start_scan(0));
}

} // namespace
} // namespace kw
