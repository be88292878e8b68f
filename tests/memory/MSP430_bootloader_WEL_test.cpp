// Memory access through the panel: the detector frame inside 'r', the fixed waits,
// judging the fetched reply, and the password login.
#include "support/Scripted_panel.hpp"
#include "support/Recording_context.hpp"
#include "memory/Detector_frame.hpp"
#include "memory/MSP430_bootloader_WEL.hpp"
#include "platform/Clock.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace kw {
namespace {

using test::frame_of;
using test::Payload;
using Frame9 = std::array<std::uint8_t, 9>;

// Builds a 9-byte detector frame: the given bytes (zero-padded to 8), then the CRC-8 of those 8
// bytes. Flipping the CRC's low bit produces a frame whose CRC is wrong.
Frame9 detector_reply(std::vector<std::uint8_t> first8, bool good_crc = true)
{
    Frame9 f{};
    std::copy(first8.begin(), first8.end(), f.begin());
    f[8] = std::uint8_t(crc8_maxim(f.data(), 8) ^ (good_crc ? 0 : 0x01));
    return f;
}

// Keeps only waits longer than the link's poll pause, so the tests compare the accessor's fixed
// pauses without the polling noise.
std::vector<std::uint32_t> long_waits(const Virtual_clock& clock)
{
    std::vector<std::uint32_t> out;
    for (auto w : clock.waits())
        if (w > HID_device_LNK::poll_pause_ms)
            out.push_back(w);
    return out;
}

// A module that takes every 'r', and answers 's' with what the detector function says.
class Wel_fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Scripted module: 0xF5 payloads are echoed for v5 mode; type 12 is the password reply;
        // 'r' records the 9-byte detector frame found at payload offset 4 and acknowledges it, or
        // refuses with 0xAA. 's' returns the detector's answer to the last recorded frame, or 0xAA
        // when there is none. Anything else gets silence.
        panel.responder = [this](const Payload& p) -> std::optional<Payload> {
            if (p[0] == 0xF5)
                return test::payload_of({0xF5});
            if (p[3] == 12)
                return password_reply;
            if (p[3] == 'r') {
                last_request = Frame9{};
                std::copy_n(p.begin() + 4, 9, last_request->begin());
                if (refuse_r)
                    return test::payload_of({0xAA});
                return frame_of('r', {});
            }
            if (p[3] == 's') {
                const auto reply = last_request ? detector(*last_request) : std::nullopt;
                if (!reply)
                    return test::payload_of({0xAA});
                return frame_of('s', std::vector<std::uint8_t>(reply->begin(), reply->end()));
            }
            return std::nullopt;
        };
        // The module is opened and the address set to 5 before each test, so request frames start
        // with 0x05.
        ASSERT_TRUE(wel.protocol()->open_module());
        wel.set_detector_address(5);
    }

    std::size_t frames_sent(char letter) const
    {
        std::size_t n = 0;
        // A payload counts only if it starts with 0x10 and carries the letter or code at offset 3.
        for (const auto& p : panel.sent())
            n += p[0] == 0x10 && p[3] == std::uint8_t(letter);
        return n;
    }

    test::Scripted_panel panel;
    Virtual_clock clock;
    test::Recording_context context;
    MSP430_bootloader_WEL wel{nullptr, panel.platform, clock, context};
    // By default the detector gives no answer, so every 's' is refused.
    std::function<std::optional<Frame9>(const Frame9&)> detector = [](const Frame9&) { return std::nullopt; };
    std::optional<Frame9> last_request;
    bool refuse_r = false;
    // The password frame whose first data byte is 0x04 is taken as an acceptance; the tests send
    // 0x00 for a wrong password.
    std::optional<Payload> password_reply = frame_of(12, {0x04});
};

TEST_F(Wel_fixture, is_ready_only_once_marked_and_open_makes_no_traffic)
{
    // A new accessor opens only after mark_ready(), and open() sends nothing to the panel.
    MSP430_bootloader_WEL fresh(nullptr, panel.platform, clock, context);
    EXPECT_FALSE(fresh.is_open());
    EXPECT_FALSE(fresh.open("B"));
    EXPECT_EQ(fresh.detector_address(), 255);
    fresh.mark_ready();
    EXPECT_TRUE(fresh.open("B"));
    EXPECT_TRUE(fresh.is_open());
    EXPECT_TRUE(panel.device->written.empty());
    EXPECT_EQ(fresh.reserved_11(), 0);
    EXPECT_EQ(fresh.reserved_17(), 0);
}

// The panel path offers neither irq_write nor get_info2: both return DATA_ERROR without traffic or
// waits, and leave their outputs as they were.
TEST_F(Wel_fixture, unavailable_operations_answer_data_error_without_traffic)
{
    std::int32_t a = 7, b = 8;
    EXPECT_EQ(wel.irq_write(), DATA_ERROR);
    EXPECT_EQ(wel.get_info2(a, b), DATA_ERROR);
    EXPECT_EQ(a, 7);
    EXPECT_TRUE(panel.device->written.empty());
    EXPECT_EQ(clock.wait_count(), 0u);
}

struct Request_case {
    const char* name;
    std::function<void(MSP430_bootloader_WEL&)> operation;
    Frame9 expected;
};

class Wel_requests : public Wel_fixture, public ::testing::WithParamInterface<Request_case> {};

TEST_P(Wel_requests, carry_the_detector_frame_in_an_r_frame)
{
    GetParam().operation(wel);
    ASSERT_TRUE(last_request.has_value());
    EXPECT_EQ(*last_request, GetParam().expected);
}

// Each case pins the 9-byte detector frame sent inside 'r': address, command, the address low byte
// first, two words low byte first, and the CRC. The read sends only the low 16 bits of 0x31040,
// erase segment n goes to 0xC000 + n * 0x200, read_value sends its in-words, and 254 is sent like
// any other address.
const Request_case request_cases[] = {
    {"read_at_0x1000", [](auto& w) { std::uint16_t a, b; w.read_2_words(0x1000, a, b); },
     {0x05, 0xBB, 0x00, 0x10, 0, 0, 0, 0, 0x1F}},
    {"read_sends_low_16_bits", [](auto& w) { std::uint16_t a, b; w.read_2_words(0x31040, a, b); },
     detector_reply({0x05, 0xBB, 0x40, 0x10, 0, 0, 0, 0})},
    {"write", [](auto& w) { w.write_2_words(0x1042, 0x1234, 0xABCD); },
     detector_reply({0x05, 0xAA, 0x42, 0x10, 0x34, 0x12, 0xCD, 0xAB})},
    {"erase_sector", [](auto& w) { w.erase_sector(0x1080); }, detector_reply({0x05, 0xDD, 0x80, 0x10, 0, 0, 0, 0})},
    {"erase_segment_0", [](auto& w) { w.erase_segment(0); }, detector_reply({0x05, 0xDD, 0x00, 0xC0, 0, 0, 0, 0})},
    {"erase_segment_3", [](auto& w) { w.erase_segment(3); }, detector_reply({0x05, 0xDD, 0x00, 0xC6, 0, 0, 0, 0})},
    {"read_value_passes_words_in",
     [](auto& w) { std::uint16_t a = 0x0102, b = 0x0304; w.read_value(28, a, b); },
     detector_reply({0x05, 0xE1, 28, 0, 0x02, 0x01, 0x04, 0x03})},
    {"get_info", [](auto& w) { std::int32_t i, v; w.get_info(i, v); },
     detector_reply({0x05, 0x55, 0, 0, 0, 0, 0, 0})},
    {"broadcast_address_like_any_other",
     [](auto& w) { w.set_detector_address(254); std::uint16_t a, b; w.read_2_words(0x1000, a, b); },
     detector_reply({0xFE, 0xBB, 0x00, 0x10, 0, 0, 0, 0})},
};

INSTANTIATE_TEST_SUITE_P(Panel, Wel_requests, ::testing::ValuesIn(request_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Read_reply_case {
    const char* name;
    std::optional<Frame9> reply; // nullopt: the module refuses 's'
    int expected;
};

class Wel_read_replies : public Wel_fixture, public ::testing::WithParamInterface<Read_reply_case> {};

TEST_P(Wel_read_replies, are_judged_by_code_and_crc_and_always_pause_250_ms)
{
    detector = [](const Frame9&) { return GetParam().reply; };
    std::uint16_t w1 = 0xEEEE, w2 = 0xEEEE;
    EXPECT_EQ(wel.read_2_words(0x1000, w1, w2), GetParam().expected);
    if (GetParam().expected == OK) {
        EXPECT_EQ(w1, 0x1234);
        EXPECT_EQ(w2, 0x5678);
    } else {
        EXPECT_EQ(w1, 0xEEEE);
        EXPECT_EQ(w2, 0xEEEE);
    }
    // A read always waits 500 ms and then 250 ms, whatever the reply is.
    EXPECT_EQ(long_waits(clock), (std::vector<std::uint32_t>{500, 250}));
}

// Only the code byte and the CRC are judged: a different echoed address or detector byte still
// gives OK, 0xCE gives CRC_ERROR, any other code gives DATA_ERROR, and a refused 's' gives
// NO_ANSWER.
const Read_reply_case read_reply_cases[] = {
    {"good", detector_reply({0x05, 0xBB, 0x00, 0x10, 0x34, 0x12, 0x78, 0x56}), OK},
    {"other_address_echoed", detector_reply({0x07, 0xBB, 0x02, 0x20, 0x34, 0x12, 0x78, 0x56}), OK},
    {"rejected_ce", detector_reply({0x05, 0xCE, 0xEA, 0xEA, 0, 0, 0, 0}), CRC_ERROR},
    {"bad_crc8", detector_reply({0x05, 0xBB, 0x00, 0x10, 0x34, 0x12, 0x78, 0x56}, false), CRC_ERROR},
    {"other_code", detector_reply({0x05, 0xAA, 0x00, 0x10, 0x34, 0x12, 0x78, 0x56}), DATA_ERROR},
    {"all_zero_frame", Frame9{}, DATA_ERROR},
    {"s_refused", std::nullopt, NO_ANSWER},
};

INSTANTIATE_TEST_SUITE_P(Panel, Wel_read_replies, ::testing::ValuesIn(read_reply_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Wel_fixture, refused_r_frame_is_no_answer_and_only_word_operations_pause)
{
    refuse_r = true;
    std::uint16_t a = 0, b = 0;
    EXPECT_EQ(wel.read_2_words(0x1000, a, b), NO_ANSWER);
    // When 'r' is refused no 's' is sent; read and write still pause 250 ms, while erase, get_info
    // and read_value make no long wait.
    EXPECT_EQ(long_waits(clock), (std::vector<std::uint32_t>{250}));
    EXPECT_EQ(frames_sent('s'), 0u);
    clock.clear_waits();
    EXPECT_EQ(wel.write_2_words(0x1000, 1, 2), NO_ANSWER);
    EXPECT_EQ(long_waits(clock), (std::vector<std::uint32_t>{250}));
    clock.clear_waits();
    EXPECT_EQ(wel.erase_sector(0x1000), NO_ANSWER);
    EXPECT_TRUE(long_waits(clock).empty());
    std::int32_t i = 0, v = 0;
    EXPECT_EQ(wel.get_info(i, v), NO_ANSWER);
    EXPECT_EQ(wel.read_value(2, a, b), NO_ANSWER);
    EXPECT_TRUE(long_waits(clock).empty());
}

struct Judge_case {
    const char* name;
    std::function<int(MSP430_bootloader_WEL&)> operation;
    Frame9 reply;
    int expected;
    std::uint32_t waits_ms; // long waits after the call
};

class Wel_judging : public Wel_fixture, public ::testing::WithParamInterface<Judge_case> {};

TEST_P(Wel_judging, follows_the_reply_code)
{
    detector = [](const Frame9&) { return GetParam().reply; };
    EXPECT_EQ(GetParam().operation(wel), GetParam().expected);
    const auto waits = long_waits(clock);
    EXPECT_EQ(std::accumulate(waits.begin(), waits.end(), 0u), GetParam().waits_ms);
}

int write_op(MSP430_bootloader_WEL& w) { return w.write_2_words(0x1000, 1, 2); }
int erase_op(MSP430_bootloader_WEL& w) { return w.erase_sector(0x1000); }
int value_op(MSP430_bootloader_WEL& w)
{
    std::uint16_t a = 0, b = 0;
    return w.read_value(3, a, b);
}
int info_op(MSP430_bootloader_WEL& w)
{
    std::int32_t i = 0, v = 0;
    return w.get_info(i, v);
}

// Waits are summed: write pauses 750 ms and the other operations 500 ms. A bad CRC gives CRC_ERROR
// even when the code byte would pass.
const Judge_case judge_cases[] = {
    {"write_ok", write_op, detector_reply({5, 0xAA, 0, 0x10, 9, 9, 9, 9}), OK, 750},
    {"write_ce", write_op, detector_reply({5, 0xCE, 0xEA, 0xEA}), CRC_ERROR, 750},
    {"write_other", write_op, detector_reply({5, 0xBB, 0, 0x10}), DATA_ERROR, 750},
    {"write_bad_crc", write_op, detector_reply({5, 0xAA, 0, 0x10}, false), CRC_ERROR, 750},
    {"erase_ok", erase_op, detector_reply({5, 0xDD, 0, 0x10}), OK, 500},
    {"erase_ce", erase_op, detector_reply({5, 0xCE}), CRC_ERROR, 500},
    {"erase_other", erase_op, detector_reply({5, 0xAA}), DATA_ERROR, 500},
    {"value_ok", value_op, detector_reply({5, 0xE1, 3, 0}), OK, 500},
    {"value_ce", value_op, detector_reply({5, 0xCE}), CRC_ERROR, 500},
    {"value_other", value_op, detector_reply({5, 0x55}), DATA_ERROR, 500},
    {"info_ok_whatever_byte_1", info_op, detector_reply({5, 0x00, 0x85, 62}), OK, 500},
    {"info_marker_missing", info_op, detector_reply({5, 0x55, 0x84, 62}), DATA_ERROR, 500},
    {"info_bad_crc", info_op, detector_reply({5, 0x55, 0x85, 62}, false), CRC_ERROR, 500},
};

INSTANTIATE_TEST_SUITE_P(Panel, Wel_judging, ::testing::ValuesIn(judge_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Wel_fixture, get_info_and_read_value_fill_their_outputs)
{
    // get_info takes info from byte 3 and value from bytes 4..5, low byte first; read_value takes
    // w1 from bytes 4..5 and w2 from bytes 6..7.
    detector = [](const Frame9& r) -> std::optional<Frame9> {
        if (r[1] == 0x55)
            return detector_reply({5, 0x55, 0x85, 62, 0x34, 0x12});
        return detector_reply({5, 0xE1, 2, 0, 0x78, 0x00, 0x90, 0x01});
    };
    std::int32_t info = -1, value = -1;
    ASSERT_EQ(wel.get_info(info, value), OK);
    EXPECT_EQ(info, 62);
    EXPECT_EQ(value, 0x1234);
    std::uint16_t w1 = 0, w2 = 0;
    ASSERT_EQ(wel.read_value(2, w1, w2), OK);
    EXPECT_EQ(w1, 0x78);
    EXPECT_EQ(w2, 0x190);
}

TEST(Wel_password_text, is_04_and_four_character_codes)
{
    struct Case {
        const char* password;
        const char* text;
    } cases[] = {{"1234", "0431323334"}, {"12", "0431323030"}, {"", "0430303030"},
                 {"123456", "0431323334"}, {"12 4", "0431322034"}, {"ab", "0461623030"}};
    for (const auto& c : cases)
        EXPECT_EQ(MSP430_bootloader_WEL::password_request_text(c.password), c.text) << c.password;
}

TEST_F(Wel_fixture, password_accepted_first_time_enters_v5_mode_and_logs_in_without_waiting)
{
    context.clear();
    EXPECT_TRUE(wel.check_password("1234"));
    // A first-time acceptance sends just two payloads, the v5 mode switch and the password frame,
    // with no long wait.
    const auto sent = panel.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], test::payload_of({0xF5, 0x00}));
    EXPECT_EQ(sent[1], frame_of(12, {0x04, '1', '2', '3', '4'}));
    EXPECT_TRUE(long_waits(clock).empty());
    EXPECT_EQ(context.lines(),
              (std::vector<std::string>{"[WEL] v5 mode enter", "good frame @send_v5_comm_mode",
                                        "[WEL] send check password", "good frame @send_usb_frame_v2",
                                        "frame code OK @send_usb_frame_v2"}));
}

TEST_F(Wel_fixture, two_character_password_is_padded_with_the_character_0)
{
    EXPECT_TRUE(wel.check_password("12"));
    EXPECT_EQ(panel.sent().at(1), frame_of(12, {0x04, '1', '2', '0', '0'}));
}

TEST_F(Wel_fixture, password_refused_three_times_fails_after_three_waits)
{
    struct Case {
        const char* name;
        std::optional<Payload> reply;
    } cases[] = {{"wrong_password", frame_of(12, {0x00})},
                 {"other_code", frame_of(11, {0x04, 0, 0, 0, 0})},
                 {"refused", test::payload_of({0xAA})},
                 {"silent", std::nullopt}};
    for (const auto& c : cases) {
        password_reply = c.reply;
        clock.clear_waits();
        panel.device->written.clear();
        context.clear();
        EXPECT_FALSE(wel.check_password("1234")) << c.name;
        EXPECT_EQ(long_waits(clock), (std::vector<std::uint32_t>{500, 500, 500})) << c.name;
        EXPECT_EQ(frames_sent(12), 3u) << c.name;
        EXPECT_EQ(std::count(context.lines().begin(), context.lines().end(), "[WEL] check error -> sleep and retry"), 3)
            << c.name;
        EXPECT_TRUE(context.contains("[WEL] check password final error")) << c.name;
    }
}

TEST_F(Wel_fixture, password_accepted_on_the_third_attempt)
{
    int attempts = 0;
    auto inner = panel.responder;
    // Refuses the first two password frames and passes everything else to the fixture's responder,
    // so exactly two 500 ms waits are expected.
    panel.responder = [&](const Payload& p) -> std::optional<Payload> {
        if (p[3] == 12 && ++attempts < 3)
            return frame_of(12, {0x00});
        return inner(p);
    };
    EXPECT_TRUE(wel.check_password("1234"));
    EXPECT_EQ(long_waits(clock), (std::vector<std::uint32_t>{500, 500}));
}

TEST_F(Wel_fixture, v5_mode_failure_does_not_stop_the_login)
{
    auto inner = panel.responder;
    // Silence for the v5 mode payload still lets the password step run and succeed.
    panel.responder = [&](const Payload& p) -> std::optional<Payload> {
        if (p[0] == 0xF5)
            return std::nullopt;
        return inner(p);
    };
    EXPECT_TRUE(wel.check_password("1234"));
}

} // namespace
} // namespace kw
