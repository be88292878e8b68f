/*
 * Tests HID_search directly on a session opened from the scripted platform, collecting its trace
 * through the callback into lines. find rebuilds the device table and walks the interfaces in
 * enumeration order. It matches the upper-cased pattern as a substring of the upper-cased hardware
 * identifier. open then creates the write and read handles for the match, using the texts chosen
 * by Open_texts. A new find closes the handles left by the last open.
 */
#include "hid/HID_search.hpp"
#include "support/Scripted_hid.hpp"

#include <gtest/gtest.h>

namespace kw {
namespace {

using test::Scripted_platform;

struct Search : ::testing::Test {
    Scripted_platform platform;
    std::vector<std::string> lines;
    // lines is declared first, so it exists before the trace callback that appends to it is
    // stored.
    HID_search search{[this](const std::string& l) { lines.push_back(l); }};
    std::unique_ptr<HID_session> session;

    // Each test works on one session, opened before the test body runs.
    void SetUp() override { session = platform.open_session(); }
};

struct Match_case {
    const char* identifier;
    bool found;
    std::uint32_t index;
};

TEST_F(Search, MatchesUpperCasedSubstringFirstInEnumerationOrder)
{
    platform.add("HID\\VID_1234&PID_BBBB&REV_0001");
    platform.add("hid\\vid_abcd&pid_aaaa&rev_0100");
    platform.add("HID\\VID_ABCD&PID_BBBB&REV_0100");
    platform.add("HID\\VID_ABCD&PID_BBBB&REV_0200");
    // Each case runs against the same four devices. A miss leaves the interface index at 4, one
    // past the last device, after every interface has been tried.
    const Match_case cases[] = {
        {"VID_ABCD&PID_BBBB", true, 2},
        {"vid_abcd&pid_bbbb", true, 2}, // both sides upper-cased
        {"PID_BBBB", true, 0},          // a part alone matches the first that contains it
        {"VID_ABCD&PID_AAAA", true, 1}, // a lower-case hardware identifier matches too
        {"REV_0200", true, 3},
        {"VID_ABCD&PID_0003", false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(search.find(*session, c.identifier), c.found);
        EXPECT_EQ(search.interface_index(), c.index);
    }
}

TEST_F(Search, TracesEveryStep)
{
    platform.add("HID\\VID_1234&PID_0001&REV_0001", "/dev/hidraw7");
    platform.add("HID\\VID_ABCD&PID_BBBB&REV_0100", "/dev/hidraw9");
    ASSERT_TRUE(search.find(*session, "vid_abcd&pid_bbbb"));
    ASSERT_TRUE(search.open(*session, HID_search::Open_texts::non_blocking));
    // find destroys and reloads the table, then logs the index, data structure and device ID for
    // each interface it checks. open logs the detail interface and the "NB" texts for each handle.
    const std::vector<std::string> expected = {
        "HID device table destroy", "HID device table load...", "OK", "HID device searching...",
        "Interface index: 0", "HID device interface data structure...", "OK",
        "HID device reading device ID...", "OK", "Device ID is: HID\\VID_1234&PID_0001&REV_0001",
        "Interface index: 1", "HID device interface data structure...", "OK",
        "HID device reading device ID...", "OK", "Device ID is: HID\\VID_ABCD&PID_BBBB&REV_0100",
        "HID device found: VID_ABCD&PID_BBBB", "HID device loading detail interface...", "OK",
        "HID device creating NB write handle...", "NB OK", "HID device creating NB read handle...", "NB OK",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_NE(search.write_handle(), nullptr);
    EXPECT_NE(search.read_handle(), nullptr);
    EXPECT_NE(search.write_handle(), search.read_handle());
    // The matched device at index 1 was opened twice, once for each of the two distinct handles.
    EXPECT_EQ(platform.devices[1]->opens, 2);
}

TEST_F(Search, NoMatchRunsOutOfInterfaces)
{
    platform.add("HID\\VID_1234&PID_0001&REV_0001");
    EXPECT_FALSE(search.find(*session, "VID_ABCD&PID_BBBB"));
    ASSERT_GE(lines.size(), 2u);
    // Past the last interface, the data structure step is the last one tried before the not-found
    // line.
    EXPECT_EQ(lines[lines.size() - 2], "HID device interface data structure...");
    EXPECT_EQ(lines.back(), "Error. Could not find the device.");
}

TEST_F(Search, MissingLibraryFailsTheTableLoad)
{
    platform.library_present = false;
    platform.add("HID\\VID_ABCD&PID_BBBB&REV_0100");
    EXPECT_FALSE(search.find(*session, "VID_ABCD&PID_BBBB"));
    // The table load fails, so the search ends with a bare "Error". A later open has nothing to
    // open and leaves no write handle.
    EXPECT_EQ(lines.back(), "Error");
    EXPECT_FALSE(search.open(*session, HID_search::Open_texts::plain));
    EXPECT_EQ(search.write_handle(), nullptr);
}

TEST_F(Search, DeviceThatCannotBeOpenedSaysWhy)
{
    auto d = platform.add("HID\\VID_ABCD&PID_BBBB&REV_0100", "/dev/hidraw3");
    d->open_error = "Permission denied";
    ASSERT_TRUE(search.find(*session, "VID_ABCD&PID_BBBB"));
    EXPECT_FALSE(search.open(*session, HID_search::Open_texts::plain));
    EXPECT_EQ(lines.back(), "HID device found but could not be opened: /dev/hidraw3: Permission denied");
    // Both opens are attempted, with the plain texts.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Error"), 2);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "HID device creating read handle..."), lines.end());
    EXPECT_EQ(search.open_error(), "Permission denied");
}

TEST_F(Search, RepeatedSearchAndDestructionCloseTheHandles)
{
    auto d = platform.add("HID\\VID_ABCD&PID_BBBB&REV_0100");
    {
        // A null trace callback leaves the search working, just without lines.
        HID_search s(nullptr);
        ASSERT_TRUE(s.find(*session, "PID_BBBB"));
        ASSERT_TRUE(s.open(*session, HID_search::Open_texts::plain));
        EXPECT_EQ(d->live_handles, 2);
        ASSERT_TRUE(s.find(*session, "PID_BBBB"));
        // The second find closes the handles of the earlier open before searching again.
        EXPECT_EQ(d->live_handles, 0);
        ASSERT_TRUE(s.open(*session, HID_search::Open_texts::plain));
        EXPECT_EQ(d->live_handles, 2);
    }
    EXPECT_EQ(d->live_handles, 0);
}

} // namespace
} // namespace kw
