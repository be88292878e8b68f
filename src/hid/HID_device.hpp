#pragma once
#include "hid/HID_platform.hpp"
#include "hid/HID_search.hpp"
#include "platform/Clock.hpp"
#include "platform/Context.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kw {

// The link to one HID device of the dongle: found by a substring of its hardware
// identifier, opened once for writing and once for reading, exchanging 64-byte
// reports behind report number 0. Every transfer waits 25 ms first; in non-blocking
// mode a transfer is polled at 1 ms intervals, a receive for as long as its caller
// allows on the clock (250 ms unless told otherwise).
class HID_device {
public:
    static constexpr std::uint32_t transfer_pause_ms = 25;
    static constexpr std::uint32_t poll_pause_ms = 1;
    static constexpr int poll_limit = 250;
    static constexpr std::uint32_t default_receive_wait_ms = poll_limit * poll_pause_ms;
    // Blocking mode waits for a report at most this long (polled every millisecond,
    // the platform offering only reads that do not block).
    static constexpr std::uint32_t blocking_read_limit_ms = 5000;

    using Report = std::array<std::uint8_t, hid_report_size>;

    // Loads the platform's HID library (a new session).
    HID_device(HID_platform& platform, Clock& clock, Context& context);
    ~HID_device();
    HID_device(const HID_device&) = delete;
    HID_device& operator=(const HID_device&) = delete;

    // Finds the first interface whose hardware identifier contains the identifier
    // (both upper-cased) and opens it twice. A repeated search closes the handles of
    // the previous one first.
    bool search(std::string identifier, bool non_blocking);
    // Writes exactly 64 payload bytes.
    bool send(const std::uint8_t* payload, bool trace);
    // Always writes exactly 64 bytes to the destination: zeros when nothing came.
    // Non-blocking mode polls until a report comes or wait_ms have passed on the
    // clock; a report found by the last poll still counts.
    bool receive(std::uint8_t* destination, bool trace, std::uint32_t wait_ms = default_receive_wait_ms);

    bool non_blocking() const { return non_blocking_; }
    bool is_open() const { return search_.write_handle() && search_.read_handle(); }
    const std::string& device_ID() const { return search_.device_ID(); }
    std::uint32_t interface_index() const { return search_.interface_index(); }
    const Report& out_report() const { return out_report_; }
    const Report& in_report() const { return in_report_; }
    int last_write_result() const { return last_write_result_; }
    int last_read_result() const { return last_read_result_; }

private:
    void trace(const std::string& line) const;
    HID_read_result poll_read(int& polls, std::uint32_t wait_ms);
    HID_read_result blocking_read();

    Clock& clock_;
    Debug_log& log_;
    std::unique_ptr<HID_session> session_;
    HID_search search_;
    bool non_blocking_ = false;
    Report out_report_{};
    Report in_report_{};
    int last_write_result_ = 0;
    int last_read_result_ = 0;
};

} // namespace kw
