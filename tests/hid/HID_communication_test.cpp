/*
 * Tests HID_communication against a scripted HID platform, a virtual clock and a recording
 * context. Each test builds a communication object, connects by a one-letter name, and checks
 * which scripted device ends up with open handles, what reaches the console and the trace, and how
 * a failed connect replaces the link. Two live handles on a device means the write and read
 * handles from one connect are both open.
 */
#include "hid/HID_communication.hpp"
#include "support/Recording_context.hpp"
#include "support/Scripted_hid.hpp"

#include <gtest/gtest.h>

namespace kw {
namespace {

struct Connection : ::testing::Test {
    test::Scripted_platform platform;
    Virtual_clock clock;
    test::Recording_context context;
};

struct Name_case {
    const char* name;
    const char* device; // the hardware identifier expected to be opened
};

TEST_F(Connection, OnlyTheExactNameASelectsDeviceA)
{
    auto a = platform.add("HID\\VID_ABCD&PID_AAAA&REV_0100");
    auto b = platform.add("HID\\VID_ABCD&PID_BBBB&REV_0100");
    // Only the exact upper-case "A" selects device A. Lower-case "a", the empty name and "AB" all
    // fall to device B, as the expected device column shows.
    const Name_case cases[] = {{"A", "A"}, {"B", "B"}, {"a", "B"}, {"", "B"}, {"AB", "B"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HID_communication comm(platform, clock, context);
        EXPECT_FALSE(comm.is_connected());
        ASSERT_TRUE(comm.connect(c.name));
        EXPECT_TRUE(comm.is_connected());
        EXPECT_TRUE(comm.device()->non_blocking());
        // The chosen device holds its write and read handles, 2 in all. The other device holds
        // none, so a connect opens only the device it picked.
        EXPECT_EQ(a->live_handles, c.device[0] == 'A' ? 2 : 0);
        EXPECT_EQ(b->live_handles, c.device[0] == 'B' ? 2 : 0);
    }
}

TEST_F(Connection, ConsoleAndTraceLines)
{
    platform.add("HID\\VID_ABCD&PID_BBBB&REV_0100");
    {
        HID_communication comm(platform, clock, context);
        comm.connect("B");
        // Only B is present, so connecting to A fails. The failure gives the "Error! Recreating
        // device A..." line and no OK line.
        comm.connect("A");
    }
    EXPECT_EQ(context.console_text(),
              "\nCreating HID devices...\nConnecting to device B...\nConnecting to device B...OK"
              "\nError! Recreating device A...\nDeleting HID devices...");
    for (const char* line : {"HID: Creating HID devices...", "HID: Connecting to device B...",
                             "HID: Connecting to device B...OK", "HID: Error! Recreating device A...",
                             "HID: Deleting HID devices...", "HID: Deleting HID finished!"})
        EXPECT_TRUE(context.contains(line)) << line;
    EXPECT_EQ(context.lines().back(), "HID: Deleting HID finished!");
}

TEST_F(Connection, FailedConnectLeavesAFreshLink)
{
    HID_communication comm(platform, clock, context);
    HID_device* first = comm.device();
    EXPECT_FALSE(comm.connect("B"));
    EXPECT_FALSE(comm.is_connected());
    EXPECT_NE(comm.device(), nullptr);
    // The session count shows two sessions were opened but only one is live. Building the new link
    // loaded the library again and released the first session.
    EXPECT_EQ(platform.sessions_opened, 2); // the library was loaded again for the new link
    EXPECT_EQ(platform.live_sessions, 1);
    (void)first;

    auto b = platform.add("HID\\VID_ABCD&PID_BBBB&REV_0100");
    EXPECT_TRUE(comm.connect("B"));
    // Each successful connect opens a write handle and a read handle. Two connects therefore count
    // four opens, while only the latest pair stays live.
    EXPECT_TRUE(comm.connect("B")); // twice in a row: searches again, reopens
    EXPECT_EQ(b->opens, 4);
    EXPECT_EQ(b->live_handles, 2);

    // The device vanishes: the failed connect closes what the old link had opened.
    platform.devices.clear();
    EXPECT_FALSE(comm.connect("B"));
    EXPECT_EQ(b->live_handles, 0);
}

} // namespace
} // namespace kw
