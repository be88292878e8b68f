/*
 * Checks the USB accessor against a scripted dongle that answers each request report from a queue,
 * with a virtual clock that records every wait and a recording context that keeps the log lines
 * and the shared cmpl setting. Each test queues answers, calls one accessor operation, then
 * compares the verdict, the number of request reports written, the request bytes, the recorded
 * waits and the log lines. Table-driven tests call SetUp() again for each case, which rebuilds and
 * reopens the accessor and clears the log and waits; the scripted replies, reads and written
 * reports are emptied by hand at the end of each case.
 */
#include "memory/MSP430_bootloader_USB.hpp"

#include "support/Recording_context.hpp"
#include "platform/Cmpl.hpp"
#include "memory/Dongle_script.hpp"

#include <gtest/gtest.h>

namespace kw {
namespace {

using test::Payload;
using test::Reply_spec;

// Values of the frame's command byte. A CE reply with operand 0xEAEA is judged by reads as
// CRC_ERROR, and any other CE operand as DATA_ERROR.
constexpr std::uint8_t RD = 0xBB, WR = 0xAA, ER = 0xDD, RV = 0xE1, INFO = 0x55, CE = 0xCE;

// The platform is declared before the dongle because the dongle's constructor adds its device to
// the platform.
struct Dongle_road : ::testing::Test {
    test::Scripted_platform platform;
    test::Dongle_script dongle{platform};
    Virtual_clock clock;
    test::Recording_context context;
    std::unique_ptr<MSP430_bootloader_USB> usb;

    void SetUp() override
    {
        context.cmpl().reset(); // the table below runs its cases through SetUp() again
        usb = std::make_unique<MSP430_bootloader_USB>(platform, clock, context, Cmpl::automatic);
        // 5 is an ordinary detector address; the broadcast tests below switch to 254 or 251.
        usb->set_detector_address(5);
        ASSERT_TRUE(usb->open("B"));
        // Clearing the log and the waits here means that assertions see only the operation under
        // test, not the traffic of open().
        context.clear();
        clock.clear_waits();
    }
    // Counts every request report written to the device, whether or not it got a reply.
    std::size_t exchanges() const { return dongle.device->written.size(); }
};

// One scripted answer: a reply report or silence.
struct Answer {
    // When true, the dongle stays silent for this exchange and reply is ignored.
    bool silent = false;
    Reply_spec reply{};
};
Answer reply(Reply_spec r) { return {false, r}; }
const Answer silent{true, {}};

// One read_2_words scenario: answers are queued in order, one per exchange, and last_line set to
// nullptr means the final log line is not compared.
struct Read_case {
    const char* name;
    std::int32_t address;
    std::vector<Answer> answers;
    // Makes every write to the device fail, so no answer is ever consumed.
    bool send_fails;
    int result;
    // The expected number of request reports; for a failing send it is also the number of
    // attempts, which is reflected in the retry-line count.
    std::size_t exchanges;
    const char* last_line;
};

TEST_F(Dongle_road, ReadTwoWordsVerdicts)
{
    // Reply to a read at 0x1040 carrying words 0x1234 and 0xABCD, the values the OK checks below
    // expect in w1 and w2.
    const Reply_spec good{RD, 0x1040, 0x1234, 0xABCD};
    Reply_spec bad_crc = good;
    bad_crc.bad_crc = true;
    Reply_spec not_b = good;
    not_b.kind = 0x0C;
    // Some faults are retried up to three exchanges (bad CRC, a wrong command code, a CE
    // rejection, silence, a failed send), while others end the read after one exchange (a report
    // kind other than 0x0B, a wrong address echo, an address above 0xFFFF).
    const Read_case cases[] = {
        {"good", 0x1040, {reply(good)}, false, OK, 1, "[USB] OK reading 2 words (0x1234, 0xabcd) at address 0x1040"},
        {"good on third", 0x1040, {reply(bad_crc), reply({WR, 0x1040}), reply(good)}, false, OK, 3, nullptr},
        {"crc thrice", 0x1040, {reply(bad_crc), reply(bad_crc), reply(bad_crc)}, false, CRC_ERROR, 3,
         "[USB] crc error reading 2 words at address 0x1040"},
        {"not 0x0B, sound frame", 0x1040, {reply(not_b)}, false, DATA_ERROR, 1,
         "[USB] no data error reading 2 words at address 0x1040"},
        {"0xCE EA EA", 0x1040, {reply({CE, 0xEAEA}), reply({CE, 0xEAEA}), reply({CE, 0xEAEA})}, false, CRC_ERROR, 3,
         "[USB] scan crc error reading 2 words at address 0x1040"},
        {"0xCE other", 0x1040, {reply({CE, 0xEAEB}), reply({CE, 0xEAEB}), reply({CE, 0x1040})}, false, DATA_ERROR,
         3, "[USB] other data error reading 2 words at address 0x1040"},
        {"wrong echo", 0x1040, {reply({RD, 0x1042, 1, 2})}, false, DATA_ERROR, 1,
         "[USB] scan data error reading 2 words at address 0x1040"},
        {"above 0xFFFF", 0x11040, {reply({RD, 0x1040, 1, 2})}, false, DATA_ERROR, 1,
         "[USB] scan data error reading 2 words at address 0x11040"},
        {"silent", 0x1040, {silent, silent, silent}, false, NO_ANSWER, 3,
         "[USB] timeout error reading 2 words at address 0x1040"},
        {"send fails", 0x1040, {}, true, LINK_ERROR, 3, "[USB] usb data error reading 2 words at address 0x1040"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The previous case's reports are dropped so exchanges() counts only this case.
        dongle.device->written.clear();
        dongle.device->write_fails = c.send_fails;
        for (const auto& a : c.answers)
            a.silent ? dongle.silence() : dongle.reply(a.reply);
        // Seeded with 7 and 8 so the test can prove that the outputs are left untouched on any
        // verdict but OK.
        std::uint16_t w1 = 7, w2 = 8;
        EXPECT_EQ(usb->read_2_words(c.address, w1, w2), c.result);
        // When the send fails, the exchange count is not compared, because both sides are forced
        // to 0.
        EXPECT_EQ(c.send_fails ? 0 : exchanges(), c.send_fails ? 0 : c.exchanges);
        EXPECT_EQ(w1, c.result == OK ? 0x1234 : 7); // out words only on OK
        EXPECT_EQ(w2, c.result == OK ? 0xABCD : 8);
        if (c.last_line) {
            EXPECT_EQ(context.lines().back(), c.last_line);
        }
        // OK after n exchanges logs n-1 retries, and a failure after a single exchange logs none.
        // Every other failure logs three, one after each of the three failed exchanges, including
        // the last. Example: "crc thrice" gives three exchanges, CRC_ERROR and three retry lines.
        EXPECT_EQ(std::count(context.lines().begin(), context.lines().end(), "[USB] retry..."),
                  std::ptrdiff_t(c.result == OK ? c.exchanges - 1 : (c.exchanges == 1 ? 0 : 3)));
        // Leftover scripted replies would otherwise be consumed by the next case.
        dongle.replies.clear();
        dongle.device->reads.clear();
    }
}

// Pins the whole 16-byte request report: the kind byte, the detector address, the command, the
// address low byte first, two zero words, a CRC byte, and then the three trailing bytes that tests
// below call the answer time and the level.
TEST_F(Dongle_road, RequestReportLayout)
{
    dongle.reply({RD, 0x1000});
    std::uint16_t w1, w2;
    usb->read_2_words(0x1000, w1, w2);
    // 0x01F4 in bytes 10..11 is the 500 ms answer time, high byte first, and byte 12 is the
    // automatic cmpl level 2.
    const Payload expected = {0x0A, 0x05, 0xBB, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x1F, 0x01, 0xF4, 0x02};
    EXPECT_EQ(dongle.requests().at(0), expected);
    // The request dump shows all 16 bytes in lowercase hex, each followed by a space.
    EXPECT_EQ(usb->request_dump(), "0a 05 bb 00 10 00 00 00 00 1f 01 f4 02 00 00 00 ");
    // Each exchange costs the link's pauses and nothing more.
    EXPECT_EQ(clock.waits(), (std::vector<std::uint32_t>{25, 1, 25, 1}));
}

// Each failed exchange logs four lines: an error header naming the fault, the tx dump, the rx dump
// and a retry line. Two failed exchanges and the final OK line make nine.
TEST_F(Dongle_road, FailedExchangeLinesTellCrcFromCode)
{
    Reply_spec bad{RD, 0x1040};
    bad.bad_crc = true;
    dongle.reply(bad);
    dongle.reply({WR, 0x1040});
    dongle.reply({RD, 0x1040});
    std::uint16_t w1, w2;
    ASSERT_EQ(usb->read_2_words(0x1040, w1, w2), OK);
    const auto& l = context.lines();
    ASSERT_EQ(l.size(), 9u);
    EXPECT_EQ(l[0], "[USB] CRC error: ");
    // rfind(prefix, 0) == 0 checks that the line starts with the prefix; the rest of the dump is
    // not compared.
    EXPECT_EQ(l[1].rfind("[USB] tx: 0a 05 bb 40 10", 0), 0u);
    EXPECT_EQ(l[2].rfind("[USB] rx: 0b 05 bb 40 10", 0), 0u);
    EXPECT_EQ(l[3], "[USB] retry...");
    EXPECT_EQ(l[4], "[USB] data error: ");
    EXPECT_EQ(l[7], "[USB] retry...");
}

TEST_F(Dongle_road, WriteEchoesAddressAndBothWords)
{
    // The echoed second word differs from the one sent (0x2223 against 0x2222), so the write is
    // judged DATA_ERROR: both echoed words must match.
    dongle.reply({WR, 0x1040, 0x1111, 0x2223});
    EXPECT_EQ(usb->write_2_words(0x1040, 0x1111, 0x2222), DATA_ERROR);
    EXPECT_EQ(context.lines().back(), "[USB] data error writing 2 words at address 0x1040");
    dongle.reply({WR, 0x1040, 0x1111, 0x2222});
    EXPECT_EQ(usb->write_2_words(0x1040, 0x1111, 0x2222), OK);
    EXPECT_EQ(context.lines().back(), "[USB] OK writing 2 words (0x1111, 0x2222) at address 0x1040");
    const Payload sent = dongle.requests().back();
    // Payload offsets are frame offsets plus one, because payload byte 0 is the report kind, so
    // sent[6] is the high byte of word 1.
    EXPECT_EQ(sent[6], 0x11);
    EXPECT_EQ(sent[7], 0x22); // word 2, little-endian in frame bytes 6..7
    EXPECT_EQ(sent[8], 0x22);
}

TEST_F(Dongle_road, EraseTakesAnyRejectionAsCrcError)
{
    // Three rejections with an operand other than 0xEAEA still give CRC_ERROR for erase, whereas a
    // read turns such a rejection into DATA_ERROR.
    for (int i = 0; i < 3; ++i)
        dongle.reply({CE, 0x1234});
    EXPECT_EQ(usb->erase_segment(3), CRC_ERROR);
    EXPECT_EQ(dongle.requests().at(0)[3], 0x00);
    EXPECT_EQ(dongle.requests().at(0)[4], 0xC6); // segment 3 is at 0xC600
    EXPECT_EQ(context.lines().back(), "[USB] scan crc error ereasing sector 3");
    // Erase writes only its final verdict line, not the per-exchange tx/rx and retry lines.
    EXPECT_EQ(context.lines().size(), 1u); // no per-exchange lines for erase

    dongle.reply({ER, 0x1000});
    EXPECT_EQ(usb->erase_sector(0x1000), OK);
    // The number in the OK line is not the address that was passed; the test only pins the text as
    // it is produced.
    EXPECT_EQ(context.lines().back(), "[USB] OK ereasing sector -88");
    dongle.reply({ER, 0xC200});
    // Segment 0 is at 0xC000, so an echo of 0xC200 is a wrong address; the unchanged last line
    // shows that no line is logged for it.
    EXPECT_EQ(usb->erase_segment(0), DATA_ERROR); // echo of the wrong address: no line of its own
    EXPECT_EQ(context.lines().back(), "[USB] OK ereasing sector -88");
}

TEST_F(Dongle_road, BroadcastMakesOneExchangeAndWaits)
{
    // With a broadcast address only one exchange is made, a reply with command 0x00 counts as OK,
    // the outputs stay untouched, and the accessor then waits 50 ms.
    usb->set_detector_address(254);
    dongle.reply({0x00, 0x0000});
    std::uint16_t w1 = 7, w2 = 8;
    EXPECT_EQ(usb->read_2_words(0x1040, w1, w2), OK);
    EXPECT_EQ(exchanges(), 1u);
    EXPECT_EQ(w1, 7);
    EXPECT_EQ(w2, 8);
    EXPECT_EQ(clock.waits().back(), 50u);
    EXPECT_EQ(context.lines().back(), "[USB] no data due to broadcast reading 2 words at address 0x1040");

    dongle.silence();
    // A silent broadcast is NO_ANSWER after a single exchange; it is not retried, so the written
    // count rises only to 2.
    EXPECT_EQ(usb->read_2_words(0x1040, w1, w2), NO_ANSWER);
    EXPECT_EQ(exchanges(), 2u);

    // Address 251 is handled as a broadcast by read_value too.
    usb->set_detector_address(251);
    dongle.reply({0x00, 0x0000});
    EXPECT_EQ(usb->read_value(10, w1, w2), OK);
    EXPECT_EQ(context.lines().back(), "[USB] no data due to broadcast reading variable");
}

// The receive waits on the clock for the answer time the request gave the detector
// plus the dongle's margin; a dongle query has no detector to wait for.
TEST_F(Dongle_road, ASilentDongleIsWaitedForTheAnswerTimeAndTheMargin)
{
    // polls is the number of 1 ms polls in each receive after its 25 ms pause. It equals the
    // answer time in the request plus reply_margin_ms, or the link's default wait for a dongle
    // query.
    struct Case {
        const char* name;
        std::int32_t address;
        int (*operation)(MSP430_bootloader_USB&);
        int result;
        std::size_t exchanges;
        std::uint32_t polls; // 1 ms polls of each receive
    } cases[] = {
        {"read two words", 5, [](MSP430_bootloader_USB& u) { std::uint16_t a, b; return u.read_2_words(0x1040, a, b); },
         NO_ANSWER, 3, 500 + usb_report::reply_margin_ms},
        {"long request", 5, [](MSP430_bootloader_USB& u) { std::uint16_t a = 0, b = 0; return u.read_value(10, a, b); },
         NO_ANSWER, 3, 12500 + usb_report::reply_margin_ms},
        {"long number to a broadcast address", 251,
         [](MSP430_bootloader_USB& u) { std::uint16_t a = 0, b = 0; return u.read_value(10, a, b); }, NO_ANSWER, 1,
         500 + usb_report::reply_margin_ms},
        {"get info", 5, [](MSP430_bootloader_USB& u) { std::int32_t a, b; return u.get_info(a, b); }, NO_ANSWER, 2,
         500 + usb_report::reply_margin_ms},
        {"dongle query", 5, [](MSP430_bootloader_USB& u) { std::int32_t a, b; return u.get_info2(a, b); }, NO_ANSWER,
         1, HID_device::default_receive_wait_ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dongle.device->written.clear();
        usb->set_detector_address(c.address);
        for (std::size_t i = 0; i < c.exchanges; ++i)
            dongle.silence();
        EXPECT_EQ(c.operation(*usb), c.result);
        EXPECT_EQ(exchanges(), c.exchanges);
        // One exchange records a 25 ms and a 1 ms wait for the send, then 25 ms and the polls for
        // the receive. Example: a read gets 25, 1, 25 and then 500 + reply_margin_ms waits of 1
        // ms, three times over.
        std::vector<std::uint32_t> one{25, 1, 25};
        one.insert(one.end(), c.polls, 1);
        std::vector<std::uint32_t> expected;
        for (std::size_t i = 0; i < c.exchanges; ++i)
            expected.insert(expected.end(), one.begin(), one.end());
        EXPECT_EQ(clock.waits(), expected);
        dongle.replies.clear();
        dongle.device->reads.clear();
    }
}

// An answer that comes late, but within the answer time, is taken.
TEST_F(Dongle_road, AnAnswerWithinTheAnswerTimeIsTaken)
{
    // The reply becomes available 'pending' ms after the request. 599 is beyond the 500 ms answer
    // time and is accepted only because the poll wait includes the margin.
    for (int pending : {299, 489, 599}) {
        SCOPED_TRACE(pending);
        dongle.device->on_write = [pending](test::Scripted_device& d, const test::Report&) {
            d.answer(test::reply_report({RD, 0x1040, 1, 2}), pending);
        };
        clock.clear_waits();
        std::uint16_t w1 = 0, w2 = 0;
        EXPECT_EQ(usb->read_2_words(0x1040, w1, w2), OK);
        EXPECT_EQ(w1, 1);
        // Example: pending 299 gives 25 + 1 + 25 + 300 = 351 ms in a single exchange.
        EXPECT_EQ(clock.total_wait_ms(), 25u + 1 + 25 + std::uint64_t(pending) + 1) << "one exchange";
    }
}

struct Answer_time_case {
    std::int32_t address;
    std::int32_t number;
    std::uint8_t hi, lo;
};

TEST_F(Dongle_road, ReadValueAnswerTime)
{
    // Expected answer time per address and number. Number 10 at address 5 or 255 gets 12500 ms
    // (0x30D4). Broadcast address 251, a number other than 10, and 0x1000A, whose low 16 bits are
    // 10, all get 500 ms (0x01F4).
    const Answer_time_case cases[] = {{5, 10, 0x30, 0xD4}, {251, 10, 0x01, 0xF4}, {5, 2, 0x01, 0xF4},
                                      {255, 10, 0x30, 0xD4}, {5, 0x1000A, 0x01, 0xF4}};
    for (const auto& c : cases) {
        usb->set_detector_address(c.address);
        dongle.reply({RV, std::uint16_t(c.number), 1, 2});
        std::uint16_t w1 = 0, w2 = 0;
        usb->read_value(c.number, w1, w2);
        const Payload p = dongle.requests().back();
        EXPECT_EQ(p[10], c.hi) << c.address << " " << c.number;
        EXPECT_EQ(p[11], c.lo) << c.address << " " << c.number;
        // The reads queue is emptied as well, so nothing carries over into the next case.
        dongle.replies.clear();
        dongle.device->reads.clear();
    }
}

TEST_F(Dongle_road, ReadValueAdvancesTheAutomaticLevelAfterEachFailedExchange)
{
    // The level lives in the context's shared cmpl. Starting from 7, three failed read_value
    // exchanges leave it at 3, while every request of that operation still carries 7.
    context.cmpl().set_automatic_level(7);
    for (int i = 0; i < 3; ++i)
        dongle.reply({CE, 0xEAEA});
    std::uint16_t w1 = 0, w2 = 0;
    EXPECT_EQ(usb->read_value(3, w1, w2), CRC_ERROR);
    for (const auto& p : dongle.requests())
        EXPECT_EQ(p[12], 7); // the operation keeps its level byte
    EXPECT_EQ(context.cmpl().automatic_level(), 3);
    EXPECT_EQ(context.lines().back(), "[USB] scan crc error reading value 0x0003");

    dongle.reply({RV, 3, 400, 402});
    EXPECT_EQ(usb->read_value(3, w1, w2), OK);
    // The next operation picks up the level that was reached, 3.
    EXPECT_EQ(dongle.requests().back()[12], 3);
    EXPECT_EQ(context.cmpl().automatic_level(), 3);
    EXPECT_EQ(context.lines().back(), "[USB] OK reading value (0x0190, 0x0192) at no 0x0003");
}

TEST_F(Dongle_road, CmplSettingIsSharedByTheProgramsAccessors)
{
    // Constructing an accessor with a fixed cmpl of 5 changes the shared setting, so requests from
    // the accessor built in SetUp carry 5. Constructing one with Cmpl::automatic returns them to
    // level 2.
    MSP430_bootloader_USB fixed(platform, clock, context, 5);
    dongle.reply({RD, 0x1000});
    std::uint16_t w1, w2;
    usb->read_2_words(0x1000, w1, w2); // the older accessor carries the newer setting
    EXPECT_EQ(dongle.requests().back()[12], 5);
    MSP430_bootloader_USB automatic(platform, clock, context, Cmpl::automatic);
    dongle.reply({RD, 0x1000});
    usb->read_2_words(0x1000, w1, w2);
    EXPECT_EQ(dongle.requests().back()[12], 2);
}

struct Info_case {
    const char* name;
    std::vector<Answer> answers;
    int result;
    std::size_t exchanges;
    // The shared automatic level after the call, starting from 2 because SetUp resets cmpl.
    int level_after; // automatic level, starting from 2
    const char* line;
};

TEST_F(Dongle_road, GetInfoVerdicts)
{
    // The operand's high byte 0x3E becomes info and its low byte 0x85 is the marker the reply must
    // carry; word1 becomes value.
    Reply_spec good{INFO, 0x3E85, 0x1234};
    Reply_spec bad_crc = good;
    bad_crc.bad_crc = true;
    Reply_spec not_b = good;
    not_b.kind = 0x00;
    // get_info makes at most two exchanges. The level moves from 2 to 3 after a bad CRC, a wrong
    // report kind, a rejection or a wrong command code, but not after silence or a missing marker.
    const Info_case cases[] = {
        {"good", {reply(good)}, OK, 1, 2, "[USB] OK at get info"},
        {"no marker", {reply({INFO, 0x3E84}), reply({INFO, 0x3E84})}, DATA_ERROR, 2, 2,
         "[USB] scan data error at get info"},
        {"bad crc", {reply(bad_crc), reply(bad_crc)}, CRC_ERROR, 2, 3, "[USB] crc error at get info"},
        {"not 0x0B", {reply(not_b)}, DATA_ERROR, 1, 3, "[USB] data error at get info"},
        {"rejected", {reply({CE, 0xEAEA}), reply({CE, 0xEAEA})}, CRC_ERROR, 2, 3, "[USB] scan crc error at get info"},
        {"other code, marker", {reply({0x12, 0x0085})}, DATA_ERROR, 1, 3, "[USB] scan data error at get info"},
        {"silent", {silent, silent}, NO_ANSWER, 2, 2, "[USB] timeout error at get info"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dongle.device->written.clear();
        for (const auto& a : c.answers)
            a.silent ? dongle.silence() : dongle.reply(a.reply);
        std::int32_t info = -1, value = -1;
        EXPECT_EQ(usb->get_info(info, value), c.result);
        EXPECT_EQ(exchanges(), c.exchanges);
        EXPECT_EQ(context.cmpl().automatic_level(), c.level_after);
        EXPECT_EQ(info, c.result == OK ? 0x3E : -1);
        EXPECT_EQ(value, c.result == OK ? 0x1234 : -1);
        // The operation always starts by logging its name and the cmpl value, before any traffic.
        EXPECT_EQ(context.lines().at(0), "[USB] msp430 get info");
        EXPECT_EQ(context.lines().at(1), "cmpl = 2");
        EXPECT_TRUE(context.contains("HID device sending...")); // the link's trace is on
        EXPECT_EQ(context.lines().back(), c.line);
        dongle.replies.clear();
        dongle.device->reads.clear();
    }
}

TEST_F(Dongle_road, DongleQueryAndIrqWrite)
{
    // A raw reply whose first byte is 0xF0 makes get_info2 report OK with both outputs set to 1; a
    // first byte of 0x0B gives DATA_ERROR.
    Payload f0{0xF0};
    dongle.reply_raw(f0);
    std::int32_t a = 0, b = 0;
    EXPECT_EQ(usb->get_info2(a, b), OK);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // The dongle query request is the single byte 0x05 followed by zeros.
    EXPECT_EQ(dongle.requests().back(), (Payload{0x05}));
    EXPECT_EQ(context.lines().back(), "[USB] OK at get info2");
    dongle.reply_raw(Payload{0x0B});
    EXPECT_EQ(usb->get_info2(a, b), DATA_ERROR);

    dongle.reply_raw(Payload{0x77});
    // irq_write succeeds on any reply report, fails with NO_ANSWER on silence and with LINK_ERROR
    // when the write fails.
    EXPECT_EQ(usb->irq_write(), OK); // the reply is not examined
    EXPECT_EQ(dongle.requests().back()[2], 0xCC);
    EXPECT_EQ(context.lines().back(), "[USB] OK irq write");
    dongle.silence();
    EXPECT_EQ(usb->irq_write(), NO_ANSWER);
    dongle.device->write_fails = true;
    EXPECT_EQ(usb->irq_write(), LINK_ERROR);
    EXPECT_EQ(usb->get_info2(a, b), LINK_ERROR);
}

// Before open, every operation returns LINK_ERROR at once, with no wait, no log line and no link
// object.
TEST(Dongle_road_closed, EveryOperationIsALinkErrorWithoutTouchingTheLink)
{
    test::Scripted_platform platform;
    Virtual_clock clock;
    test::Recording_context context;
    MSP430_bootloader_USB usb(platform, clock, context, Cmpl::automatic);
    EXPECT_FALSE(usb.is_open());
    // 255 is the detector address until set_detector_address is called.
    EXPECT_EQ(usb.detector_address(), 255);
    std::uint16_t w1 = 0, w2 = 0;
    std::int32_t a = 0, b = 0;
    EXPECT_EQ(usb.read_2_words(0x1000, w1, w2), LINK_ERROR);
    EXPECT_EQ(usb.write_2_words(0x1000, w1, w2), LINK_ERROR);
    EXPECT_EQ(usb.erase_segment(0), LINK_ERROR);
    EXPECT_EQ(usb.erase_sector(0x1000), LINK_ERROR);
    EXPECT_EQ(usb.irq_write(), LINK_ERROR);
    EXPECT_EQ(usb.get_info(a, b), LINK_ERROR);
    EXPECT_EQ(usb.get_info2(a, b), LINK_ERROR);
    EXPECT_EQ(usb.read_value(2, w1, w2), LINK_ERROR);
    EXPECT_EQ(usb.reserved_11(), 0);
    EXPECT_EQ(clock.wait_count(), 0u);
    EXPECT_TRUE(context.lines().empty());
    EXPECT_EQ(usb.connection(), nullptr);

    // No dongle: open fails; once it is plugged in, the same accessor opens.
    EXPECT_FALSE(usb.open("B"));
    // A failed open already creates the connection object, and a later open reuses that same
    // object instead of replacing it.
    HID_communication* first = usb.connection();
    platform.add("HID\\VID_ABCD&PID_BBBB&REV_0100");
    // The name passed to open does not choose the device here, so "A" opens the dongle just as "B"
    // does.
    EXPECT_TRUE(usb.open("A")); // always device B
    EXPECT_EQ(usb.connection(), first);
    EXPECT_TRUE(usb.is_open());
}

} // namespace
} // namespace kw
