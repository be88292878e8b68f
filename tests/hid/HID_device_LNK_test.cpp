// The panel module's HID link: the fixed identifier, the identity it reads, and the
// combined write-then-read exchange with its poll limits on the clock.
#include "support/Scripted_panel.hpp"
#include "hid/HID_device_LNK.hpp"
#include "support/Recording_context.hpp"
#include "platform/Clock.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace kw {
namespace {

using test::Payload;

TEST(HID_device_LNK_tags, cut_at_the_next_ampersand)
{
    // A tag's value runs from the tag to the next '&'. When no '&' follows, the value runs to the
    // end of the identifier, so the last part keeps "\\7". A missing tag, or an empty identifier,
    // gives an empty string.
    struct Case {
        const char* id;
        const char* vid;
        const char* pid;
        const char* rev;
    } cases[] = {
        {"HID\\VID_ABCD&PID_0003&REV_0100", "ABCD", "0003", "0100"},
        {"HID\\VID_ABCD&PID_0003", "ABCD", "0003", ""},           // no revision part
        {"USB\\VID_ABCD&PID_0003&MI_00", "ABCD", "0003", ""},
        {"HID\\VID_ABCD&REV_0100&PID_0003\\7", "ABCD", "0003\\7", "0100"}, // last part: all the rest
        {"HID\\PID_0003", "", "0003", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HID_device_LNK::tag_value(c.id, "VID_"), c.vid) << c.id;
        EXPECT_EQ(HID_device_LNK::tag_value(c.id, "PID_"), c.pid) << c.id;
        EXPECT_EQ(HID_device_LNK::tag_value(c.id, "REV_"), c.rev) << c.id;
    }
}

class HID_device_LNK_test : public ::testing::Test {
protected:
    test::Scripted_platform platform;
    Virtual_clock clock;
    test::Recording_context context;
};

TEST_F(HID_device_LNK_test, finds_the_first_module_and_reads_its_identity)
{
    platform.add("HID\\VID_ABCD&PID_BBBB&REV_0100");
    // The first module with PID_0003 wins even though its identifier is lower case. Its revision
    // is read back upper-cased, as "02A1".
    auto first = platform.add("hid\\vid_abcd&pid_0003&rev_02a1"); // lower case still matches
    first->info.manufacturer = "Zakład";
    first->info.product = "LNK36";
    auto second = platform.add("HID\\VID_ABCD&PID_0003&REV_0100");
    // Clearing the context drops the lines left by the adds, so only the search's own lines are
    // checked below.
    context.clear();

    HID_device_LNK link(platform, clock, context);
    ASSERT_TRUE(link.search());
    EXPECT_TRUE(link.found());
    EXPECT_EQ(link.VID(), "ABCD");
    EXPECT_EQ(link.PID(), "0003");
    EXPECT_EQ(link.REV(), "02A1");
    EXPECT_EQ(link.manufacturer(), "Zakład");
    EXPECT_EQ(link.product(), "LNK36");
    // The matched module holds its write and read handles. The later module with the same PID is
    // never opened, because the search stops at the first match.
    EXPECT_EQ(first->live_handles, 2);
    EXPECT_EQ(second->opens, 0);

    EXPECT_TRUE(context.contains("[HID] HID device start..."));
    EXPECT_TRUE(context.contains("[HID] HID device found: VID_ABCD&PID_0003"));
    EXPECT_TRUE(context.contains("[HID] HID device creating write handle..."));
    EXPECT_TRUE(context.contains("[HID] HID device creating read handle..."));
    // rfind from position 0 succeeds only at the start of the line. So every trace line of the
    // link must begin with the "[HID] " prefix.
    for (const auto& line : context.lines())
        EXPECT_EQ(line.rfind("[HID] ", 0), 0u) << line;
    EXPECT_EQ(clock.wait_count(), 0u) << "the search does not wait";
}

TEST_F(HID_device_LNK_test, module_without_revision_part_has_empty_rev)
{
    platform.add("HID\\VID_ABCD&PID_0003");
    HID_device_LNK link(platform, clock, context);
    ASSERT_TRUE(link.search());
    EXPECT_EQ(link.PID(), "0003");
    EXPECT_EQ(link.REV(), "");
}

TEST_F(HID_device_LNK_test, no_module_is_not_found)
{
    platform.add("HID\\VID_ABCD&PID_BBBB&REV_0100");
    context.clear();
    HID_device_LNK link(platform, clock, context);
    EXPECT_FALSE(link.search());
    EXPECT_FALSE(link.found());
    EXPECT_TRUE(context.contains("[HID] Error. Could not find the device."));

    // With the library absent, a new link cannot load the device table, so its search fails as
    // well.
    platform.library_present = false;
    HID_device_LNK without_library(platform, clock, context);
    EXPECT_FALSE(without_library.search());
    EXPECT_FALSE(without_library.found());
}

TEST_F(HID_device_LNK_test, module_that_cannot_be_opened_is_found_but_fails_and_keeps_old_identity)
{
    auto d = platform.add("HID\\VID_ABCD&PID_0003&REV_0100");
    HID_device_LNK link(platform, clock, context);
    ASSERT_TRUE(link.search());
    // After a good search, the module is made unopenable and its revision is changed. The second
    // search still finds the module but fails to open it. The link keeps REV 0100 from the first
    // search, and the first search's handles are closed.
    d->open_error = "Permission denied";
    d->info.hardware_id = "HID\\VID_ABCD&PID_0003&REV_0200";
    EXPECT_FALSE(link.search());
    EXPECT_TRUE(link.found());
    EXPECT_EQ(link.REV(), "0100");
    EXPECT_EQ(d->live_handles, 0) << "the earlier handles were closed by the new search";
}

TEST_F(HID_device_LNK_test, destroying_the_link_closes_its_handles)
{
    auto d = platform.add("HID\\VID_ABCD&PID_0003&REV_0100");
    {
        HID_device_LNK link(platform, clock, context);
        ASSERT_TRUE(link.search());
        EXPECT_EQ(d->live_handles, 2);
    }
    EXPECT_EQ(d->live_handles, 0);
    // Destruction releases the platform session as well as the two handles.
    EXPECT_EQ(platform.live_sessions, 0);
}

class HID_device_LNK_exchange : public HID_device_LNK_test {
protected:
    void SetUp() override
    {
        device = platform.add("HID\\VID_ABCD&PID_0003&REV_0100");
        ASSERT_TRUE(link.search());
        // The request holds 1, 2, 3 and so on, so the written report can be checked byte by byte.
        // The destination is pre-filled with 0xEE, so any byte left untouched shows up.
        for (std::size_t i = 0; i < request.size(); ++i)
            request[i] = std::uint8_t(i + 1);
        destination.fill(0xEE);
    }

    std::shared_ptr<test::Scripted_device> device;
    // The link is built from the base fixture's platform, clock and context, which are constructed
    // before this member. It exists before SetUp calls search on it.
    HID_device_LNK link{platform, clock, context};
    Payload request{};
    Payload destination{};
};

TEST_F(HID_device_LNK_exchange, writes_65_bytes_and_reads_the_reply_at_the_cost_of_three_polls)
{
    Payload reply{};
    reply[0] = 0x10;
    reply[63] = 0x77;
    device->answer(reply);
    context.clear();

    ASSERT_TRUE(link.send_receive(request.data(), destination.data(), true));
    ASSERT_EQ(device->written.size(), 1u);
    // The written report starts with report number 0, followed by the 64 request bytes: 65 bytes
    // in all.
    EXPECT_EQ(device->written[0][0], 0);
    EXPECT_TRUE(std::equal(request.begin(), request.end(), device->written[0].begin() + 1));
    EXPECT_EQ(destination, reply);
    // One write poll, the pause between write and read, one read poll: no 25 ms pauses.
    EXPECT_EQ(clock.waits(), (std::vector<std::uint32_t>{1, 1, 1}));
    EXPECT_TRUE(context.contains("[HID] HID device finished sending, counter = 1"));
    EXPECT_TRUE(context.contains("[HID] HID device finished receiving, counter = 1"));
}

TEST_F(HID_device_LNK_exchange, slow_reply_costs_one_poll_per_pending_read)
{
    Payload reply{};
    reply[0] = 0x42;
    // The reply arrives after 1234 reads that find nothing. Total wait is 1 ms for the write poll,
    // 1 ms for the pause, and 1235 ms of read polls: 1234 empty polls plus the one that finds the
    // reply.
    device->answer(reply, 1234);
    ASSERT_TRUE(link.send_receive(request.data(), destination.data(), false));
    EXPECT_EQ(destination, reply);
    EXPECT_EQ(clock.total_wait_ms(), 1u + 1u + 1235u);
}

TEST_F(HID_device_LNK_exchange, reply_that_never_comes_gives_zeros_after_5000_polls)
{
    EXPECT_FALSE(link.send_receive(request.data(), destination.data(), false));
    EXPECT_EQ(destination, Payload{});
    // With no reply scripted, the read polls 5000 times at 1 ms each before giving up and zeroing
    // the destination.
    EXPECT_EQ(device->read_attempts, 5000);
    EXPECT_EQ(clock.total_wait_ms(), 1u + 1u + 5000u);
}

TEST_F(HID_device_LNK_exchange, failed_write_reads_nothing_and_leaves_the_destination)
{
    device->write_fails = true;
    device->answer(Payload{});
    EXPECT_FALSE(link.send_receive(request.data(), destination.data(), false));
    // A failed write ends the exchange before any read attempt, so the destination keeps its 0xEE
    // fill.
    EXPECT_EQ(device->read_attempts, 0);
    EXPECT_EQ(destination[0], 0xEE);
}

TEST_F(HID_device_LNK_exchange, read_error_is_a_failure_with_zeros)
{
    // The scripted error comes on the fourth read attempt. It ends the exchange at once instead of
    // polling on toward 5000, and the destination is zeroed.
    device->fail_next_read(3);
    EXPECT_FALSE(link.send_receive(request.data(), destination.data(), false));
    EXPECT_EQ(destination, Payload{});
    EXPECT_EQ(device->read_attempts, 4);
}

TEST_F(HID_device_LNK_exchange, unopened_link_exchanges_nothing)
{
    // A link that never searched has no handles, so the exchange fails without touching the
    // destination.
    HID_device_LNK fresh(platform, clock, context);
    EXPECT_FALSE(fresh.send_receive(request.data(), destination.data(), false));
    EXPECT_EQ(destination[0], 0xEE);
}

} // namespace
} // namespace kw
