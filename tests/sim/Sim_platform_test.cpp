/*
 * Runs Sim_platform through its HID-like session and handle interface with a Virtual_clock, so
 * report timing is exact. Echo_device is a minimal Sim_device that schedules copies of each output
 * report as input reports, which exposes the platform's queueing on its own. Devices are added
 * first and get "sim:N" paths in order. Sessions then enumerate and open them, and each handle
 * delivers reports once the clock reaches their time.
 */
#include "sim/Dongle_model.hpp"
#include "sim/Sim_platform.hpp"
#include "Sim_test_frames.hpp"

#include <gtest/gtest.h>

namespace kw {
namespace {

// A device that answers each report with a copy of it after a fixed delay.
class Echo_device final : public Sim_device {
public:
    // delay_us is added to the write time of each report; copies sets how many input reports one
    // write produces.
    explicit Echo_device(std::uint16_t pid, std::int64_t delay_us = 0, int copies = 1)
        : pid_(pid), delay_us_(delay_us), copies_(copies)
    {
    }
    Sim_device_identity identity() const override
    {
        // The product string is left empty (nullopt), so the tests can see how a failed string
        // query is reported.
        return {0xABCD, pid_, 0x0100, std::string("Maker"), std::nullopt};
    }
    std::vector<Sim_input_report> handle_output(const Sim_payload& report, std::int64_t now_us) override
    {
        // All copies carry the same due time and payload, namely the output report as the device
        // received it.
        return std::vector<Sim_input_report>(std::size_t(copies_), Sim_input_report{now_us + delay_us_, report});
    }

private:
    std::uint16_t pid_;
    std::int64_t delay_us_;
    int copies_;
};

// Byte 0 is the report number, left at zero, so the payload starts at index 1. Reads return the
// payload only, which is why tests find this byte at in[0].
std::array<std::uint8_t, 65> report(std::uint8_t first)
{
    std::array<std::uint8_t, 65> r{};
    r[1] = first;
    return r;
}

struct Sim_platform_test : ::testing::Test {
    Virtual_clock clock;
    Sim_platform platform{clock};
};

TEST_F(Sim_platform_test, enumerates_present_devices_in_a_stable_order)
{
    auto b = std::make_shared<Dongle_model>(Dongle_model::Kind::B);
    auto a = std::make_shared<Dongle_model>(Dongle_model::Kind::A);
    auto echo = std::make_shared<Echo_device>(0x0003);
    // Paths are handed out by add order and are not changed later.
    EXPECT_EQ(platform.add_device(b), "sim:0");
    EXPECT_EQ(platform.add_device(a), "sim:1");
    EXPECT_EQ(platform.add_device(echo), "sim:2");
    auto session = platform.open_session();
    EXPECT_TRUE(session->loaded());
    auto list = session->enumerate();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].hardware_id, "HID\\VID_ABCD&PID_BBBB&REV_0100");
    EXPECT_EQ(list[1].hardware_id, "HID\\VID_ABCD&PID_AAAA&REV_0100");
    EXPECT_EQ(list[2].path, "sim:2");
    EXPECT_EQ(list[2].manufacturer, "Maker");
    EXPECT_EQ(list[2].product, ""); // the string query fails

    a->set_present(false);
    list = session->enumerate();
    ASSERT_EQ(list.size(), 2u);
    // Hiding a device removes it from the list but keeps the others' paths, so sim:2 moves to
    // index 1 with its path unchanged.
    EXPECT_EQ(list[1].path, "sim:2");
}

TEST_F(Sim_platform_test, open_failures_carry_a_reason)
{
    auto dev = std::make_shared<Echo_device>(1);
    const auto path = platform.add_device(dev);
    auto session = platform.open_session();
    std::string error;
    EXPECT_EQ(session->open("sim:9", error), nullptr);
    EXPECT_FALSE(error.empty());
    dev->set_open_error("Permission denied");
    error.clear();
    EXPECT_EQ(session->open(path, error), nullptr);
    EXPECT_EQ(error, "Permission denied");
    dev->set_open_error("");
    // Clearing the open error with an empty string lets the next open succeed.
    EXPECT_NE(session->open(path, error), nullptr);
    dev->set_present(false);
    EXPECT_EQ(session->open(path, error), nullptr);
}

TEST_F(Sim_platform_test, reads_wait_for_the_report_time)
{
    auto dev = std::make_shared<Echo_device>(1, 30000);
    auto session = platform.open_session();
    std::string error;
    auto h = session->open(platform.add_device(dev), error);
    std::uint8_t in[64]{};
    EXPECT_EQ(h->read(in, 64), HID_read_result::pending);
    auto r = report(0x42);
    ASSERT_TRUE(h->write(r.data(), r.size()));
    // With a 30 ms delay, 29 ms is still pending and 1 ms more makes the report due.
    clock.sleep_ms(29);
    EXPECT_EQ(h->read(in, 64), HID_read_result::pending);
    clock.sleep_ms(1);
    ASSERT_EQ(h->read(in, 64), HID_read_result::data);
    EXPECT_EQ(in[0], 0x42);
    // A report is delivered once and then leaves the queue.
    EXPECT_EQ(h->read(in, 64), HID_read_result::pending);
    EXPECT_EQ(h->manufacturer_string(), std::optional<std::string>("Maker"));
    EXPECT_EQ(h->product_string(), std::nullopt);
}

TEST_F(Sim_platform_test, rejects_malformed_writes)
{
    auto session = platform.open_session();
    std::string error;
    auto h = session->open(platform.add_device(std::make_shared<Echo_device>(1)), error);
    auto r = report(1);
    r[0] = 3; // numbered reports do not exist here
    EXPECT_FALSE(h->write(r.data(), r.size()));
    // A zero-length write is refused, as is the 70-byte buffer below, which is longer than the
    // 65-byte report.
    EXPECT_FALSE(h->write(r.data(), 0));
    std::uint8_t longer[70]{};
    EXPECT_FALSE(h->write(longer, sizeof longer));
    r[0] = 0;
    EXPECT_TRUE(h->write(r.data(), 10)); // short reports are padded with zeros
}

// Reports written through h1 also show up on h2, so every open handle queues each reply on its
// own. 70 writes overflow the cap: each handle yields the first max_queued_reports in order and
// then nothing.
TEST_F(Sim_platform_test, each_handle_has_its_own_capped_queue)
{
    auto dev = std::make_shared<Echo_device>(1);
    const auto path = platform.add_device(dev);
    auto session = platform.open_session();
    std::string error;
    auto h1 = session->open(path, error);
    auto h2 = session->open(path, error);
    EXPECT_EQ(platform.open_handle_count(), 2u);
    for (int i = 0; i < 70; ++i) {
        auto r = report(std::uint8_t(i));
        ASSERT_TRUE(h1->write(r.data(), r.size()));
    }
    std::uint8_t in[64]{};
    for (auto* h : {h1.get(), h2.get()}) {
        for (std::size_t i = 0; i < Sim_platform::max_queued_reports; ++i) {
            ASSERT_EQ(h->read(in, 64), HID_read_result::data);
            EXPECT_EQ(in[0], i); // the oldest kept, the newest dropped
        }
        EXPECT_EQ(h->read(in, 64), HID_read_result::pending);
    }
    h2.reset();
    // Destroying a handle takes it off the platform's count.
    EXPECT_EQ(platform.open_handle_count(), 1u);
}

TEST_F(Sim_platform_test, unplugged_device_fails_old_handles_for_good)
{
    auto dev = std::make_shared<Echo_device>(1, 1000);
    const auto path = platform.add_device(dev);
    auto session = platform.open_session();
    std::string error;
    auto h = session->open(path, error);
    auto r = report(7);
    ASSERT_TRUE(h->write(r.data(), r.size()));
    dev->set_present(false);
    std::uint8_t in[64]{};
    EXPECT_EQ(h->read(in, 64), HID_read_result::error);
    EXPECT_FALSE(h->write(r.data(), r.size()));
    EXPECT_EQ(h->manufacturer_string(), std::nullopt);
    dev->set_present(true);
    clock.sleep_ms(5);
    // Plugging the device back in does not revive the old handle, even after its report came due.
    EXPECT_EQ(h->read(in, 64), HID_read_result::error);
    auto fresh = session->open(path, error);
    ASSERT_NE(fresh, nullptr);
    // The report written before the unplug is not carried over to a newly opened handle.
    EXPECT_EQ(fresh->read(in, 64), HID_read_result::pending); // nothing left over from before
}

TEST_F(Sim_platform_test, handles_outlive_the_platform)
{
    auto session = std::make_unique<Sim_platform>(clock);
    auto s = session->open_session();
    std::string error;
    auto h = s->open(session->add_device(std::make_shared<Echo_device>(1)), error);
    // Handles keep working after the platform object is destroyed.
    session.reset();
    auto r = report(9);
    EXPECT_TRUE(h->write(r.data(), r.size()));
    std::uint8_t in[64]{};
    EXPECT_EQ(h->read(in, 64), HID_read_result::data);
}

TEST_F(Sim_platform_test, dongle_exchange_through_a_handle)
{
    auto dongle = std::make_shared<Dongle_model>();
    dongle->attach_detector(std::make_shared<Detector_model>());
    auto session = platform.open_session();
    std::string error;
    auto h = session->open(platform.add_device(dongle), error);
    std::array<std::uint8_t, 65> out{};
    // Payload byte 0 selects the dongle operation, bytes 1 to 9 carry the detector frame, and
    // bytes 10 and 11 follow it.
    out[1] = 0x0A;
    const auto frame = test::request(255, 0xBB, 0x1040);
    std::copy(frame.begin(), frame.end(), out.begin() + 2);
    out[11] = 0x01;
    out[12] = 0xF4;
    ASSERT_TRUE(h->write(out.data(), out.size()));
    std::uint8_t in[64]{};
    ASSERT_EQ(h->read(in, 64), HID_read_result::data);
    // The reply has the frame in the same place, so in[2] is the echoed command of the request.
    EXPECT_EQ(in[0], 0x0B);
    EXPECT_EQ(in[2], 0xBB);
}

} // namespace
} // namespace kw
