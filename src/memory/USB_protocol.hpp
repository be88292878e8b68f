#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "hid/HID_device_LNK.hpp"
#include "memory/USB_protocol_debug_view.hpp"
#include "memory/USB_protocol_frame.hpp"
#include "memory/USB_protocol_version.hpp"
#include "platform/Clock.hpp"

namespace kw {

// Frames to and from the panel's LNK36 module: one request report, one reply report.
// Every operation answers true or false and keeps no error state.
class USB_protocol {
public:
    using Frame9 = std::array<std::uint8_t, 9>;

    USB_protocol(Protocol_version version, Protocol_debug_view* debug_view, HID_platform& platform, Clock& clock,
                 Context& context);
    ~USB_protocol();
    USB_protocol(const USB_protocol&) = delete;
    USB_protocol& operator=(const USB_protocol&) = delete;

    // Replaces the module link with a fresh one and searches for the module.
    bool open_module();

    // One exchange of the frame already in the request buffer; true when the reply
    // frame's CRC-16 is right. Callers clear both buffers first.
    bool send_raw_usb_frame();
    // One numeric-code exchange. reply_code is set whenever a reply came back;
    // reply_hex once its CRC-16 was right.
    bool send_usb_frame_v2(std::uint8_t code, const std::string& request_hex, std::uint8_t& reply_code,
                           std::string& reply_hex);
    bool send_v5_comm_mode();

    bool scan_lock(std::uint8_t value);
    bool start_scan(std::uint8_t value);
    bool set_line_voltage(std::uint8_t first, std::uint8_t second);
    bool send_detector_frame(const Frame9& frame);
    bool fetch_detector_frame(Frame9& frame);
    bool read_scan_result(Loop_presence& present);

    std::string vid_text() const;
    std::string pid_text() const;
    std::string revision_text() const;
    std::string manufacturer_text() const;
    std::string product_text() const;

    USB_report& request_buffer() { return request_; }
    const USB_report& reply_buffer() const { return reply_; }
    const Protocol_version& version() const { return version_; }
    const Frame_lengths& frame_lengths() const { return lengths_; }
    Protocol_debug_view* debug_view() const { return debug_view_; }
    const HID_device_LNK* module_link() const { return link_.get(); }

private:
    void clear_buffers();
    bool letter_exchange(std::uint8_t letter, const std::uint8_t* data, std::size_t data_length,
                         std::size_t reply_data_needed = 0);

    HID_platform& platform_;
    Clock& clock_;
    Context& context_;
    Protocol_version version_;
    Frame_lengths lengths_; // of the numeric-code frames, for this version
    Protocol_debug_view* debug_view_;
    std::unique_ptr<HID_device_LNK> link_;
    USB_report request_{};
    USB_report reply_{};
};

} // namespace kw
