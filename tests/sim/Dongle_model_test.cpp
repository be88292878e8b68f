/*
 * These tests feed Dongle_model the reports a host would send and check the replies it schedules,
 * each with the time in microseconds when it is ready. A 0x0A report carries a detector frame,
 * which goes to the attached detector, or to the detector active on a timed line. The dongle
 * answers 0x0B with the detector's frame, or with another code when no detector answers in time.
 * Kind A answers no 0x0A reports at all. A 0x05 query gets an 0xF0 reply in both kinds, other
 * unknown codes get nothing, and loop module commands are passed on to an attached
 * Loop_module_model.
 */
#include "sim/Dongle_model.hpp"
#include "Sim_test_frames.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace kw {
namespace {

Sim_payload detector_report(const Sim_frame& frame, std::uint16_t answer_ms = 500)
{
    Sim_payload p{};
    p[0] = 0x0A;
    std::copy(frame.begin(), frame.end(), p.begin() + 1);
    // The answer time is stored big-endian in bytes 10 and 11. For example, 500 ms is stored as
    // 0x01, 0xF4.
    p[10] = std::uint8_t(answer_ms >> 8);
    p[11] = std::uint8_t(answer_ms);
    p[12] = 2; // CMPL level
    return p;
}

Sim_frame frame_of(const Sim_payload& p)
{
    Sim_frame f{};
    // The nine frame bytes follow the report code in bytes 1 to 9, the same layout detector_report
    // writes.
    std::copy_n(p.begin() + 1, f.size(), f.begin());
    return f;
}

TEST(Dongle_model, identities)
{
    EXPECT_EQ(Dongle_model(Dongle_model::Kind::B).hardware_id(), "HID\\VID_ABCD&PID_BBBB&REV_0100");
    EXPECT_EQ(Dongle_model(Dongle_model::Kind::A).hardware_id(), "HID\\VID_ABCD&PID_AAAA&REV_0100");
}

TEST(Dongle_model, forwards_detector_frames)
{
    Dongle_model dongle;
    auto detector = std::make_shared<Detector_model>();
    dongle.attach_detector(detector);
    const auto out = dongle.handle_output(detector_report(test::request(255, 0x55, 0)), 1000);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].ready_us, 1000);
    EXPECT_EQ(out[0].payload[0], 0x0B);
    const Sim_frame reply = frame_of(out[0].payload);
    EXPECT_EQ(reply[1], 0x55);
    EXPECT_EQ(reply[2], 0x85);
    EXPECT_TRUE(test::crc_ok(reply));
    // Everything after the frame is zero, so the answer time and level from the request are not
    // echoed back.
    EXPECT_TRUE(std::all_of(out[0].payload.begin() + 10, out[0].payload.end(), [](auto b) { return b == 0; }));
    EXPECT_EQ(detector->exchange_count(), 1u);
}

TEST(Dongle_model, reports_when_no_detector_answers)
{
    struct Case {
        const char* name;
        bool attach;
        Sim_frame frame;
    } cases[] = {
        {"empty line", false, test::request(255, 0xBB, 0x1040)},
        {"broadcast", true, test::request(254, 0xBB, 0x1040)},
        {"other address", true, test::request(40, 0xBB, 0x1040)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dongle_model dongle;
        if (c.attach)
            dongle.attach_detector(std::make_shared<Detector_model>());
        const auto out = dongle.handle_output(detector_report(c.frame), 0);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_NE(out[0].payload[0], 0x0B);
    }
}

TEST(Dongle_model, detector_latency_and_answer_time)
{
    Detector_setup s;
    s.faults.latency_ms = 120;
    Dongle_model dongle;
    dongle.attach_detector(std::make_shared<Detector_model>(s));
    auto out = dongle.handle_output(detector_report(test::request(255, 0xBB, 0x1040), 500), 0);
    EXPECT_EQ(out[0].payload[0], 0x0B);
    // The detector takes 120 ms, within the 500 ms answer time, so the reply is ready at 0 +
    // 120000 µs.
    EXPECT_EQ(out[0].ready_us, 120000);
    // A detector slower than the answer time counts as silent, reported when the time is up.
    out = dongle.handle_output(detector_report(test::request(255, 0xBB, 0x1040), 100), 0);
    EXPECT_NE(out[0].payload[0], 0x0B);
    // With only 100 ms allowed, the 120 ms detector counts as silent. The silent reply is ready at
    // 100000 µs, when the answer time runs out.
    EXPECT_EQ(out[0].ready_us, 100000);
    dongle.set_base_latency_ms(3);
    out = dongle.handle_output(detector_report(test::request(255, 0xBB, 0x1040), 500), 0);
    // The 3 ms base latency adds to the detector's 120 ms: 123 ms, or 123000 µs.
    EXPECT_EQ(out[0].ready_us, 123000);
}

TEST(Dongle_model, query_and_unknown_reports)
{
    for (auto kind : {Dongle_model::Kind::A, Dongle_model::Kind::B}) {
        Dongle_model dongle(kind);
        Sim_payload q{};
        q[0] = 0x05;
        const auto out = dongle.handle_output(q, 5);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].payload[0], 0xF0);
        Sim_payload unknown{};
        unknown[0] = 0x33;
        EXPECT_TRUE(dongle.handle_output(unknown, 5).empty());
    }
    // Device "A" does not carry the detector line.
    Dongle_model a(Dongle_model::Kind::A);
    a.attach_detector(std::make_shared<Detector_model>());
    EXPECT_TRUE(a.handle_output(detector_report(test::request(255, 0x55, 0)), 0).empty());
}

TEST(Dongle_model, loop_module_commands)
{
    Dongle_model dongle;
    Sim_payload cmd{};
    cmd[0] = 0x71;
    auto out = dongle.handle_output(cmd, 0);
    ASSERT_EQ(out.size(), 1u);
    // This is the dongle's first command and no module is attached yet, so the reply is not the
    // 0x71 echo.
    EXPECT_NE(out[0].payload[0], 0x71); // nothing attached: no echo

    Loop_module_setup s;
    s.options = 5;
    auto module = std::make_shared<Loop_module_model>(s);
    dongle.attach_loop_module(module);
    out = dongle.handle_output(cmd, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload[0], 0x71);
    // Byte 1 carries the low byte of the module's options word, 5 here.
    EXPECT_EQ(out[0].payload[1], 5);
    // The module saw only the command at the attach step, so this forced fault hits the next
    // command and the dongle passes nothing back.
    module->force_fault(2, Loop_module_fault::no_answer);
    EXPECT_TRUE(dongle.handle_output(cmd, 0).empty());
}

TEST(Dongle_model, line_of_detectors_on_the_clock)
{
    std::vector<std::shared_ptr<Detector_model>> line;
    for (std::uint16_t i = 0; i < 3; ++i) {
        Detector_setup s;
        s.info_value = std::uint16_t(100 + i);
        line.push_back(std::make_shared<Detector_model>(s));
    }
    Dongle_model dongle;
    const std::int64_t start = 5'000'000;
    // The probes show each detector on the line for 8000 ms, with a 2000 ms gap before the next
    // one. Detector i answers from start + 10000*i ms up to 7999 ms later. There is no answer
    // before start or after the last detector, so at 40000 ms the line does not wrap back to the
    // first.
    dongle.set_line(line, start, 8000, 2000);
    const auto ms = [&](std::int64_t t) { return start + t * 1000; };
    struct Probe {
        std::int64_t at_ms;
        int detector; // -1 none
    } probes[] = {{-1, -1}, {0, 0}, {7999, 0}, {8000, -1}, {9999, -1}, {10000, 1},
                  {17999, 1}, {18000, -1}, {20000, 2}, {27999, 2}, {28000, -1}, {40000, -1}};
    for (const auto& p : probes) {
        SCOPED_TRACE(p.at_ms);
        const auto out = dongle.handle_output(detector_report(test::request(255, 0x55, 0)), ms(p.at_ms));
        ASSERT_EQ(out.size(), 1u);
        if (p.detector < 0) {
            EXPECT_NE(out[0].payload[0], 0x0B);
        } else {
            ASSERT_EQ(out[0].payload[0], 0x0B);
            // Each detector's info_value, 100 + i, comes back as the first data word of its
            // get-info reply, which shows which detector answered.
            EXPECT_EQ(test::w1(frame_of(out[0].payload)), 100 + p.detector);
        }
    }
}

} // namespace
} // namespace kw
