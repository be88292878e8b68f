#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "hid/HID_platform.hpp"
#include "hid/HID_search.hpp"
#include "platform/Clock.hpp"
#include "platform/Context.hpp"

namespace kw {

// The HID link to the panel's LNK36 USB module: always the same device, always
// polled, one combined write-then-read exchange per frame.
class HID_device_LNK {
public:
    static constexpr std::string_view identifier = "VID_ABCD&PID_0003";
    static constexpr std::string_view trace_prefix = "[HID] ";
    // Poll limits of one exchange, 1 ms apart: a write pending beyond write_cancel_polls
    // is cancelled; neither transfer is polled more than poll_limit times.
    static constexpr int write_cancel_polls = 4000;
    static constexpr int poll_limit = 5000;
    static constexpr std::uint32_t poll_pause_ms = 1;
    static constexpr std::uint32_t write_read_pause_ms = 1;

    HID_device_LNK(HID_platform& platform, Clock& clock, Context& context);
    ~HID_device_LNK();
    HID_device_LNK(const HID_device_LNK&) = delete;
    HID_device_LNK& operator=(const HID_device_LNK&) = delete;

    // Finds the first interface whose hardware identifier contains the module's
    // identifier, opens it twice (write, read) and reads its identity.
    bool search();
    // Writes the 64-byte payload, then reads one 64-byte reply into destination.
    // The destination is untouched when the write fails; otherwise it receives the
    // reply, or zeros when none came.
    bool send_receive(const std::uint8_t* payload, std::uint8_t* destination, bool trace);

    bool found() const { return found_; }
    bool is_open() const { return search_.write_handle() && search_.read_handle(); }
    const std::string& device_ID() const { return search_.device_ID(); }
    const std::string& VID() const { return VID_; }
    const std::string& PID() const { return PID_; }
    const std::string& REV() const { return REV_; }
    const std::string& manufacturer() const { return manufacturer_; }
    const std::string& product() const { return product_; }

    // Text after the tag ("VID_", "PID_", "REV_") up to the next "&"; empty when absent.
    static std::string tag_value(const std::string& device_id, std::string_view tag);

private:
    void trace(const std::string& line) const;
    bool write_report(bool trace_on);
    bool read_report(bool trace_on);

    Clock& clock_;
    Debug_log& log_;
    std::unique_ptr<HID_session> session_;
    HID_search search_;
    bool found_ = false;
    std::string VID_, PID_, REV_, manufacturer_, product_;
    std::array<std::uint8_t, hid_report_size> out_report_{};
    std::array<std::uint8_t, hid_report_size> in_report_{};
};

} // namespace kw
