/*
 * Tests HID_device, the link with separate write and read handles, against a scripted platform and
 * a virtual clock. The Link fixture adds one dongle, and open_link searches it and then clears the
 * recorded waits and lines, so each test sees only its own pauses and trace. The tests pin the
 * timing: a 25 ms pause before each send or receive and a 1 ms pause per poll. They also cover the
 * 250-poll read limit, zero-filling on failure, trace lines that appear only when asked for, and
 * handle release on repeated search and destruction.
 */
#include "hid/HID_device.hpp"
#include "support/Recording_context.hpp"
#include "support/Scripted_hid.hpp"

#include <gtest/gtest.h>

namespace kw {
namespace {

using test::Payload;
using test::Scripted_platform;

// The identifier of the one dongle every Link test adds. Searches match its VID_ABCD&PID_BBBB
// part.
constexpr const char* dongle_b = "HID\\VID_ABCD&PID_BBBB&REV_0100";

struct Link : ::testing::Test {
    Scripted_platform platform;
    Virtual_clock clock;
    // This member is declared after platform, so the platform exists when the dongle is added to
    // it.
    std::shared_ptr<test::Scripted_device> dev = platform.add(dongle_b);
    test::Recording_context context;

    // Defaults to non-blocking mode. The waits and lines recorded by the search are cleared, so
    // the caller's checks start from empty.
    std::unique_ptr<HID_device> open_link(bool non_blocking = true)
    {
        auto link = std::make_unique<HID_device>(platform, clock, context);
        EXPECT_TRUE(link->search("VID_ABCD&PID_BBBB", non_blocking));
        clock.clear_waits();
        context.clear();
        return link;
    }
};

Payload filled(std::uint8_t b)
{
    Payload p;
    p.fill(b);
    return p;
}

struct Poll_case {
    int pending_polls; // read attempts that find nothing before the report
    bool received;
    std::size_t poll_pauses;
};

TEST_F(Link, ReceivePollsAtMostTwoHundredFiftyTimes)
{
    // The report found by the 250th poll still counts; one poll later it is too late.
    const Poll_case cases[] = {{0, true, 1}, {3, true, 4}, {249, true, 250}, {250, false, 250}, {1000, false, 250}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pending_polls);
        auto link = open_link();
        // The scripted device outlives each loop pass while the link is new each time. Clearing
        // its reads drops any report a previous case left behind.
        dev->reads.clear();
        dev->answer(filled(0x5A), c.pending_polls);
        Payload got = filled(0xEE);
        EXPECT_EQ(link->receive(got.data(), false), c.received);
        EXPECT_EQ(got, c.received ? filled(0x5A) : Payload{}); // all zero on failure
        std::vector<std::uint32_t> expected{25};
        expected.insert(expected.end(), c.poll_pauses, 1);
        EXPECT_EQ(clock.waits(), expected);
    }
}

TEST_F(Link, ExchangeCostsTwoPausesAndTwoPolls)
{
    auto link = open_link();
    // The device answers as soon as the write arrives, so the following receive finds the report
    // on its first poll.
    dev->on_write = [](test::Scripted_device& d, const test::Report&) { d.answer(filled(1)); };
    Payload out = filled(0xFF), in{};
    ASSERT_TRUE(link->send(out.data(), false));
    ASSERT_TRUE(link->receive(in.data(), false));
    EXPECT_EQ(clock.waits(), (std::vector<std::uint32_t>{25, 1, 25, 1}));
    // 65 bytes behind report number 0, whatever the payload.
    ASSERT_EQ(dev->written.size(), 1u);
    EXPECT_EQ(dev->written[0][0], 0);
    EXPECT_TRUE(std::all_of(dev->written[0].begin() + 1, dev->written[0].end(), [](auto b) { return b == 0xFF; }));
    // The received report also keeps report number 0 in its first byte.
    EXPECT_EQ(link->in_report()[0], 0);
}

TEST_F(Link, FailuresThePlatformReportsAreFailures)
{
    auto link = open_link();
    Payload p = filled(3);
    dev->write_fails = true;
    EXPECT_FALSE(link->send(p.data(), true));
    // A failed write reports a result of 0, and the traced send ends with "Error [0]".
    EXPECT_EQ(link->last_write_result(), 0);
    EXPECT_EQ(context.lines(), (std::vector<std::string>{"HID device sending...", "Error [0]"}));

    context.clear();
    // The read error comes on the third attempt. The trace shows counter 3 before "Error [0]", and
    // the buffer is zeroed.
    dev->fail_next_read(2);
    EXPECT_FALSE(link->receive(p.data(), true));
    EXPECT_EQ(p, Payload{});
    EXPECT_EQ(context.lines(), (std::vector<std::string>{"HID device receiving...", "HID device receiving counter = 3",
                                                     "Error [0]"}));
}

TEST_F(Link, TraceLinesOnlyWhenAsked)
{
    auto link = open_link();
    // The reply comes after 4 pending polls, so the traced receive logs counter 5. The untraced
    // pair before it logs nothing at all.
    dev->on_write = [](test::Scripted_device& d, const test::Report&) { d.answer(filled(1), 4); };
    Payload p{};
    link->send(p.data(), false);
    link->receive(p.data(), false);
    EXPECT_TRUE(context.lines().empty());
    link->send(p.data(), true);
    link->receive(p.data(), true);
    EXPECT_EQ(context.lines(), (std::vector<std::string>{"HID device sending...", "OK [65]", "HID device receiving...",
                                                     "HID device receiving counter = 5", "OK [65]"}));
}

TEST_F(Link, UnopenedLinkFailsWithoutCrashing)
{
    // Without a search there are no handles. Both calls fail, receive zeroes the buffer, and
    // nothing reaches the device.
    HID_device link(platform, clock, context);
    Payload p = filled(9);
    EXPECT_FALSE(link.send(p.data(), false));
    EXPECT_FALSE(link.receive(p.data(), false));
    EXPECT_EQ(p, Payload{});
    EXPECT_TRUE(dev->written.empty());
}

TEST_F(Link, BlockingModeWaitsForTheReportUpToItsLimit)
{
    auto link = open_link(false);
    EXPECT_FALSE(link->non_blocking());
    Payload p{};
    ASSERT_TRUE(link->send(p.data(), false));
    // In blocking mode the 10 pending reads cost ten 1 ms waits after the two 25 ms pauses, one
    // before the send and one before the receive.
    dev->answer(filled(7), 10);
    ASSERT_TRUE(link->receive(p.data(), false));
    EXPECT_EQ(p, filled(7));
    std::vector<std::uint32_t> expected{25, 25};
    expected.insert(expected.end(), 10, 1);
    EXPECT_EQ(clock.waits(), expected);

    clock.clear_waits();
    EXPECT_FALSE(link->receive(p.data(), true));
    // With nothing to read, the total wait is the 25 ms pause plus the blocking read limit.
    // Blocking mode logs no counter line even when tracing is on.
    EXPECT_EQ(clock.total_wait_ms(), 25u + HID_device::blocking_read_limit_ms);
    EXPECT_FALSE(context.any_starts_with("HID device receiving counter"));
}

TEST_F(Link, SearchOpensWithTheTextsOfItsMode)
{
    // The lower-case pattern finds the dongle in both modes. Only non-blocking mode uses the "NB"
    // texts.
    for (bool nb : {true, false}) {
        context.clear();
        HID_device link(platform, clock, context);
        ASSERT_TRUE(link.search("vid_abcd&pid_bbbb", nb));
        EXPECT_EQ(link.device_ID(), dongle_b);
        EXPECT_EQ(context.lines().front(), "HID device start...");
        EXPECT_TRUE(context.contains(nb ? "HID device creating NB read handle..." : "HID device creating read handle..."));
        EXPECT_TRUE(context.contains(nb ? "NB OK" : "OK"));
        EXPECT_FALSE(context.contains(nb ? "HID device creating read handle..." : "HID device creating NB read handle..."));
    }
}

TEST_F(Link, RepeatedSearchAndDestructionReleaseEverything)
{
    {
        auto link = open_link();
        EXPECT_EQ(dev->live_handles, 2);
        ASSERT_TRUE(link->search("VID_ABCD&PID_BBBB", true));
        // A second search closes the old pair before opening a new one. Live handles stay at 2
        // while opens reach 4, on one session.
        EXPECT_EQ(dev->live_handles, 2); // reopened, the old pair closed
        EXPECT_EQ(dev->opens, 4);
        EXPECT_EQ(platform.live_sessions, 1);
        context.clear();
    }
    EXPECT_EQ(dev->live_handles, 0);
    EXPECT_EQ(platform.live_sessions, 0);
    // Destroying the link logs its stop line and then the table destroy line. Both handles and the
    // session are released.
    EXPECT_EQ(context.lines(), (std::vector<std::string>{"HID device stop...", "HID device table destroy"}));
}

TEST_F(Link, DeviceThatCannotBeOpenedFailsTheSearchAndSaysWhy)
{
    dev->open_error = "Permission denied";
    HID_device link(platform, clock, context);
    EXPECT_FALSE(link.search("VID_ABCD&PID_BBBB", true));
    EXPECT_FALSE(link.is_open());
    // The failure line carries the device path and the platform's reason.
    EXPECT_TRUE(context.contains("HID device found but could not be opened: /dev/hidraw0: Permission denied"));
}

TEST_F(Link, MissingLibraryFailsTheSearch)
{
    platform.library_present = false;
    HID_device link(platform, clock, context);
    EXPECT_FALSE(link.search("VID_ABCD&PID_BBBB", true));
    // Without the library, the search fails and logs an error line.
    EXPECT_TRUE(context.contains("Error"));
}

} // namespace
} // namespace kw
