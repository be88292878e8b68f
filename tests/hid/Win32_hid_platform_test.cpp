// The native Windows HID road over a fake of the Win32 calls: enumeration, open
// failures, whole reports both ways, short reads and unplugging.
#include "hid/HID_search.hpp"
#include "hid/Win32_hid_platform.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

namespace kw {
namespace {

// The fake's error_text turns this code into "Access is denied" and any other code into "error "
// followed by the number.
constexpr std::uint32_t access_denied = 5;

// One step of what a device's pending read does next.
struct Read_step {
    // nothing_yet keeps the read pending. report completes it with bytes. fail sets error as the
    // last error and fails the read.
    enum Kind { nothing_yet, report, fail } kind = nothing_yet;
    std::vector<std::uint8_t> bytes = {};
    std::uint32_t error = 0;
};

struct Fake_device {
    std::wstring path;
    Win32_hid_attributes attributes;
    std::wstring manufacturer = L"Fake";
    std::wstring product = L"Dongle";
    // The default caps give 65-byte reports: a report number plus 64 payload bytes.
    Win32_hid_caps caps{65, 65};
    bool opens = true;     // CreateFileW succeeds
    bool queryable = true; // HidD_GetAttributes succeeds
    // Consumed one per poll by next_read. Once empty, the read stays pending.
    std::deque<Read_step> reads;
    // Returned by every write. write_short_by is subtracted from the reported byte count. written
    // keeps every buffer passed in, even on failure.
    Win32_io write_answer = Win32_io::done;
    std::uint32_t write_short_by = 0;
    std::vector<std::vector<std::uint8_t>> written;
};

// Remembers whether it belongs to a write, and where a pending read must land, so
// overlapped_result can finish the read later.
struct Fake_overlapped final : Win32_overlapped {
    bool write = false;
    std::uint8_t* buffer = nullptr;
    std::uint32_t size = 0;
};

class Fake_win32 final : public Win32_hid_calls {
public:
    bool libraries = true;
    std::vector<Fake_device> devices;
    // Device info sets not yet destroyed. Its address doubles as the set handle, and 0 afterwards
    // means every set was released.
    int open_sets = 0;
    int read_file_calls = 0;
    // Cancels and closes are logged in order, so a test can see a cancel come before the close.
    std::vector<std::string> log; // cancels and closes, in order

    // close_handle expects to erase exactly one entry, so closing an unknown handle or closing one
    // twice fails the test.
    std::map<Win32_handle, std::size_t> handles; // open handle -> device index

    bool loaded() const override { return libraries; }
    std::uint32_t last_error() override { return error_; }
    std::string error_text(std::uint32_t error) override
    {
        return error == access_denied ? "Access is denied" : "error " + std::to_string(error);
    }

    Win32_handle get_class_devs() override
    {
        ++open_sets;
        // Handing out the counter's address lets interface_path check that it got the set just
        // opened.
        return &open_sets;
    }
    bool interface_path(Win32_handle set, std::uint32_t index, std::wstring& path) override
    {
        EXPECT_EQ(set, &open_sets);
        // Past the last device, enumeration ends with no_more_items, as SetupAPI does.
        if (index >= devices.size()) {
            error_ = win32_error::no_more_items;
            return false;
        }
        path = devices[index].path;
        return true;
    }
    void destroy_device_info_list(Win32_handle) override { --open_sets; }

    Win32_handle create_file(const std::wstring& path, bool) override
    {
        for (std::size_t i = 0; i < devices.size(); ++i)
            if (devices[i].path == path) {
                if (!devices[i].opens) {
                    error_ = access_denied;
                    return nullptr;
                }
                // Made-up pointer values from 0x101 up. They only serve as map keys and are never
                // dereferenced.
                auto* handle = reinterpret_cast<Win32_handle>(++next_handle_);
                handles[handle] = i;
                return handle;
            }
        // Becomes "error 2" through error_text, as AnOpenFailureSaysWhy expects.
        error_ = 2; // ERROR_FILE_NOT_FOUND
        return nullptr;
    }
    void close_handle(Win32_handle handle) override
    {
        EXPECT_EQ(handles.erase(handle), 1u);
        log.push_back("close");
    }

    bool get_attributes(Win32_handle h, Win32_hid_attributes& a) override
    {
        // An unqueryable device fails without setting an error, and enumeration drops it.
        if (!device(h).queryable)
            return false;
        a = device(h).attributes;
        return true;
    }
    bool get_caps(Win32_handle h, Win32_hid_caps& caps) override
    {
        caps = device(h).caps;
        return true;
    }
    bool get_manufacturer_string(Win32_handle h, std::wstring& text) override
    {
        text = device(h).manufacturer;
        return true;
    }
    bool get_product_string(Win32_handle h, std::wstring& text) override
    {
        text = device(h).product;
        return true;
    }

    std::unique_ptr<Win32_overlapped> new_overlapped() override { return std::make_unique<Fake_overlapped>(); }

    Win32_io read_file(Win32_handle h, std::uint8_t* buffer, std::uint32_t size, Win32_overlapped& io,
                       std::uint32_t& bytes) override
    {
        ++read_file_calls;
        auto& record = static_cast<Fake_overlapped&>(io);
        // Clears any earlier state from a reused record, including the write flag, before
        // recording where this read must go.
        record = {};
        record.buffer = buffer;
        record.size = size;
        // The read can complete at once if its first step is a report, and otherwise stays pending
        // for polling.
        return next_read(h, record, bytes);
    }
    Win32_io write_file(Win32_handle h, const std::uint8_t* data, std::uint32_t size, Win32_overlapped& io,
                        std::uint32_t& bytes) override
    {
        static_cast<Fake_overlapped&>(io).write = true;
        Fake_device& d = device(h);
        d.written.emplace_back(data, data + size);
        // For example, a 65-byte report with write_short_by 1 reports 64 bytes written.
        bytes = size - d.write_short_by;
        if (d.write_answer == Win32_io::failed)
            error_ = win32_error::device_not_connected;
        return d.write_answer;
    }
    Win32_io overlapped_result(Win32_handle h, Win32_overlapped& io, std::uint32_t, std::uint32_t& bytes) override
    {
        auto& record = static_cast<Fake_overlapped&>(io);
        // A write never completes through polling. It stays pending, which drives the
        // cancelled-write case. A read takes its next step.
        return record.write ? Win32_io::pending : next_read(h, record, bytes);
    }
    void cancel_io(Win32_handle, Win32_overlapped& io) override
    {
        log.push_back(static_cast<Fake_overlapped&>(io).write ? "cancel write" : "cancel read");
    }

private:
    Fake_device& device(Win32_handle h) { return devices.at(handles.at(h)); }

    Win32_io next_read(Win32_handle h, Fake_overlapped& record, std::uint32_t& bytes)
    {
        auto& reads = device(h).reads;
        if (reads.empty())
            return Win32_io::pending;
        const Read_step step = reads.front();
        reads.pop_front();
        switch (step.kind) {
        case Read_step::nothing_yet: return Win32_io::pending;
        case Read_step::fail: error_ = step.error; return Win32_io::failed;
        case Read_step::report: break;
        }
        // Copies at most the buffer size. A shorter report gives its own length, for example 40 of
        // 65 bytes.
        const auto n = std::min<std::size_t>(step.bytes.size(), record.size);
        std::copy_n(step.bytes.begin(), n, record.buffer);
        bytes = std::uint32_t(n);
        return Win32_io::done;
    }

    std::uint32_t error_ = 0;
    std::uintptr_t next_handle_ = 0x100;
};

// A whole input report: the number 0, then the payload bytes 1, 2, 3, ...
std::vector<std::uint8_t> input_report(std::size_t length = 65)
{
    // r[0] stays 0 as the report number, and byte i holds i, so payload byte 63 is 64.
    std::vector<std::uint8_t> r(length);
    for (std::size_t i = 1; i < length; ++i)
        r[i] = std::uint8_t(i);
    return r;
}

struct Win32_road : ::testing::Test {
    std::shared_ptr<Fake_win32> win = std::make_shared<Fake_win32>();
    // The factory reads win when a session opens, so a case that replaces win gets the fresh fake.
    Win32_hid_platform platform{[this] { return win; }};

    Fake_device& add(std::wstring path, std::uint16_t vid, std::uint16_t pid, std::uint16_t version = 0x0100)
    {
        Fake_device d;
        d.path = std::move(path);
        d.attributes = {vid, pid, version};
        win->devices.push_back(std::move(d));
        // Callers adjust the returned device before a session opens it.
        return win->devices.back();
    }

    std::unique_ptr<HID_handle> open_dongle(std::unique_ptr<HID_session>& session)
    {
        session = platform.open_session();
        std::string error;
        // The narrow path must match the fake's wide path for create_file to find the device.
        auto handle = session->open("\\\\?\\hid#vid_abcd&pid_bbbb", error);
        EXPECT_TRUE(handle) << error;
        return handle;
    }
};

TEST_F(Win32_road, EnumeratesWhatCanBeQueriedAndLetsGoOfEverything)
{
    // The keyboard cannot be opened and the broken device cannot be queried, so only two of the
    // four devices are listed. The hardware id is built as VID, PID and REV from the attributes.
    add(L"\\\\?\\hid#kbd", 0x046D, 0xC31C, 0x6400).opens = false; // held by the system
    add(L"\\\\?\\hid#vid_abcd&pid_bbbb", 0xABCD, 0xBBBB).product = L"Klucz \u017c\u00f3\u0142ty";
    add(L"\\\\?\\hid#broken", 0xABCD, 0xAAAA).queryable = false;
    add(L"\\\\?\\hid#vid_abcd&pid_0003", 0xABCD, 0x0003, 0x0215);
    auto session = platform.open_session();
    const auto table = session->enumerate();

    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].path, "\\\\?\\hid#vid_abcd&pid_bbbb");
    EXPECT_EQ(table[0].hardware_id, "HID\\VID_ABCD&PID_BBBB&REV_0100");
    EXPECT_EQ(table[0].manufacturer, "Fake");
    // The wide product string comes back as UTF-8.
    EXPECT_EQ(table[0].product, "Klucz żółty");
    EXPECT_EQ(table[1].hardware_id, "HID\\VID_ABCD&PID_0003&REV_0215");
    // Enumeration destroys its device set and closes every handle it opened.
    EXPECT_EQ(win->open_sets, 0);
    EXPECT_TRUE(win->handles.empty());
}

TEST_F(Win32_road, WithoutTheLibrariesFindsAndOpensNothing)
{
    add(L"\\\\?\\hid#vid_abcd&pid_bbbb", 0xABCD, 0xBBBB);
    win->libraries = false;
    auto session = platform.open_session();
    EXPECT_FALSE(session->loaded());
    EXPECT_TRUE(session->enumerate().empty());
    std::string error;
    EXPECT_EQ(session->open("\\\\?\\hid#vid_abcd&pid_bbbb", error), nullptr);
    EXPECT_EQ(error, "cannot load setupapi.dll and hid.dll");
}

TEST_F(Win32_road, AnOpenFailureSaysWhy)
{
    add(L"\\\\?\\hid#vid_abcd&pid_bbbb", 0xABCD, 0xBBBB).opens = false;
    auto session = platform.open_session();
    std::string error;
    EXPECT_EQ(session->open("\\\\?\\hid#vid_abcd&pid_bbbb", error), nullptr);
    EXPECT_EQ(error, "Access is denied");
    EXPECT_EQ(session->open("\\\\?\\hid#gone", error), nullptr);
    // An unknown path gets the fake's file-not-found code.
    EXPECT_EQ(error, "error 2");
}

TEST_F(Win32_road, TheSearchFindsTheDongleByItsIdentifier)
{
    add(L"\\\\?\\hid#other", 0x1234, 0x0001);
    add(L"\\\\?\\hid#vid_abcd&pid_bbbb", 0xABCD, 0xBBBB);
    auto session = platform.open_session();
    HID_search search{[](const std::string&) {}};
    ASSERT_TRUE(search.find(*session, "VID_ABCD&PID_BBBB"));
    // The dongle is the second device enumerated, so its index is 1.
    EXPECT_EQ(search.interface_index(), 1u);
    EXPECT_TRUE(search.open(*session, HID_search::Open_texts::non_blocking));
}

struct Write_case {
    const char* what;
    std::uint16_t output_length;
    Win32_io answer;
    std::uint32_t short_by;
    bool ok;
    std::size_t written_size; // 0: nothing reaches the device
};

TEST_F(Win32_road, WritesExactlyTheDevicesOutputReportLength)
{
    // With a 33-byte output report the 65-byte report does not fit, and nothing is written. With
    // 129, the report is padded with zeros. A pending write is cancelled.
    const Write_case cases[] = {
        {"exact length", 65, Win32_io::done, 0, true, 65},
        {"padded to a longer report", 129, Win32_io::done, 0, true, 129},
        {"device takes less than a report", 33, Win32_io::done, 0, false, 0},
        {"unplugged", 65, Win32_io::failed, 0, false, 65},
        {"short write", 65, Win32_io::done, 1, false, 65},
        {"never leaves: cancelled", 65, Win32_io::pending, 0, false, 65},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fake per case keeps written, log and handles from leaking between cases.
        win = std::make_shared<Fake_win32>();
        Fake_device& d = add(L"\\\\?\\hid#vid_abcd&pid_bbbb", 0xABCD, 0xBBBB);
        d.caps.output_report_length = c.output_length;
        d.write_answer = c.answer;
        d.write_short_by = c.short_by;
        std::unique_ptr<HID_session> session;
        auto handle = open_dongle(session);
        std::vector<std::uint8_t> report(hid_report_size, 0x5A);
        // Report number 0, then 64 payload bytes of 0x5A.
        report[0] = 0;
        EXPECT_EQ(handle->write(report.data(), report.size()), c.ok);
        const auto& written = win->devices[0].written;
        ASSERT_EQ(written.size(), c.written_size ? 1u : 0u);
        if (c.written_size) {
            ASSERT_EQ(written[0].size(), c.written_size);
            EXPECT_EQ(written[0][0], 0);
            EXPECT_EQ(written[0][64], 0x5A);
            if (c.written_size > 65) {
                EXPECT_EQ(written[0][65], 0);
            }
        }
        // "cancel write" comes first in the log exactly when the write stayed pending.
        EXPECT_EQ(win->log.empty() || win->log.front() != "cancel write", c.answer != Win32_io::pending);
    }
}

TEST_F(Win32_road, KeepsOneReadPendingAndDropsTheReportNumber)
{
    Fake_device& d = add(L"\\\\?\\hid#vid_abcd&pid_bbbb", 0xABCD, 0xBBBB);
    // The first read issues read_file and meets one nothing_yet. The second polls and meets the
    // other. The third poll delivers the report.
    d.reads = {{Read_step::nothing_yet}, {Read_step::nothing_yet}, {Read_step::report, input_report()}};
    std::unique_ptr<HID_session> session;
    auto handle = open_dongle(session);
    std::uint8_t payload[hid_payload_size];
    EXPECT_EQ(handle->read(payload, sizeof payload), HID_read_result::pending);
    EXPECT_EQ(handle->read(payload, sizeof payload), HID_read_result::pending);
    ASSERT_EQ(handle->read(payload, sizeof payload), HID_read_result::data);
    // The same overlapped read is polled until it completes, never reissued.
    EXPECT_EQ(win->read_file_calls, 1); // polled, never asked twice
    // The report number is dropped, so payload byte 0 is report byte 1.
    EXPECT_EQ(payload[0], 1);
    EXPECT_EQ(payload[63], 64);
}

struct Read_case {
    const char* what;
    Read_step step;
    HID_read_result result;
};

TEST_F(Win32_road, ShortReadsAndUnpluggingAreErrors)
{
    // Only a whole 65-byte report is data. Forty bytes, or the report number alone, count as
    // errors, as does an unplugged device.
    const Read_case cases[] = {
        {"whole report", {Read_step::report, input_report()}, HID_read_result::data},
        {"short report", {Read_step::report, input_report(40)}, HID_read_result::error},
        {"report number alone", {Read_step::report, input_report(1)}, HID_read_result::error},
        {"unplugged", {Read_step::fail, {}, win32_error::device_not_connected}, HID_read_result::error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        win = std::make_shared<Fake_win32>();
        // The first step keeps the opening read pending, so each case's step arrives through
        // polling.
        add(L"\\\\?\\hid#vid_abcd&pid_bbbb", 0xABCD, 0xBBBB).reads = {{Read_step::nothing_yet}, c.step};
        std::unique_ptr<HID_session> session;
        auto handle = open_dongle(session);
        std::uint8_t payload[hid_payload_size];
        ASSERT_EQ(handle->read(payload, sizeof payload), HID_read_result::pending);
        EXPECT_EQ(handle->read(payload, sizeof payload), c.result);
    }
}

TEST_F(Win32_road, ClosingCancelsThePendingReadFirst)
{
    add(L"\\\\?\\hid#vid_abcd&pid_bbbb", 0xABCD, 0xBBBB);
    std::unique_ptr<HID_session> session;
    auto handle = open_dongle(session);
    std::uint8_t payload[hid_payload_size];
    ASSERT_EQ(handle->read(payload, sizeof payload), HID_read_result::pending);
    handle.reset();
    // The pending read is cancelled before its handle is closed.
    EXPECT_EQ(win->log, (std::vector<std::string>{"cancel read", "close"}));
    EXPECT_TRUE(win->handles.empty());
}

} // namespace
} // namespace kw
