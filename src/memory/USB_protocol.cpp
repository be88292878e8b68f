/*
 * Drives the panel's LNK36 module over HID through two fixed 64-byte buffers. Each operation
 * clears them, has the frame helpers build a request into request_, makes one send_receive through
 * the module link, and judges what came back in reply_. Letter operations go through
 * letter_exchange, which checks the reply's own length byte, its CRC-16 and the echoed letter.
 * Numeric-code exchanges size both frames from the version's Frame_lengths tables, and the v5 mode
 * switch is a bare report with no CRC. The reply stays in reply_ after a call, so the fetch and
 * scan readers copy their data out of it straight after their exchange.
 */
#include "memory/USB_protocol.hpp"


#include <algorithm>

namespace kw {

// The link is built here but not searched; only open_module looks for the module, and
// send_raw_usb_frame refuses until the link reports it found.
USB_protocol::USB_protocol(Protocol_version version, Protocol_debug_view* debug_view, HID_platform& platform,
                           Clock& clock, Context& context)
    : platform_(platform), clock_(clock), context_(context), version_(version), lengths_(version),
      debug_view_(debug_view),
      link_(std::make_unique<HID_device_LNK>(platform, clock, context))
{
}

USB_protocol::~USB_protocol() = default;

bool USB_protocol::open_module()
{
    // The old link is destroyed before the new one is made, so the two never exist together.
    link_.reset();
    link_ = std::make_unique<HID_device_LNK>(platform_, clock_, context_);
    return link_->search();
}

void USB_protocol::clear_buffers()
{
    request_.fill(0);
    reply_.fill(0);
}

bool USB_protocol::send_raw_usb_frame()
{
    if (!link_ || !link_->found())
        return false;
    if (!link_->send_receive(request_.data(), reply_.data(), false)) {
        context_.log().write("USB tx/rx error @send_raw_usb_frame");
        return false;
    }
    if (!reply_frame_crc_ok(reply_)) {
        context_.log().write("CRC error @send_raw_usb_frame");
        return false;
    }
    context_.log().write("good frame @send_raw_usb_frame");
    return true;
}

bool USB_protocol::letter_exchange(std::uint8_t letter, const std::uint8_t* data, std::size_t data_length,
                                   std::size_t reply_data_needed)
{
    clear_buffers();
    build_letter_frame(request_, letter, data, data_length);
    // Example: read_scan_result needs 13 data bytes, so the reply must echo 't' and carry a length
    // byte of at least 14, the letter plus the data.
    if (!send_raw_usb_frame() || reply_[usb_frame::code_index] != letter)
        return false;
    // A reply too short to hold the data would hand out its own CRC bytes as data.
    return reply_[usb_frame::length_index] >= 1 + reply_data_needed;
}

bool USB_protocol::send_usb_frame_v2(std::uint8_t code, const std::string& request_hex, std::uint8_t& reply_code,
                                     std::string& reply_hex)
{
    if (!link_)
        return false;
    clear_buffers();
    build_code_frame(request_, lengths_, code, request_hex);
    if (!link_->send_receive(request_.data(), reply_.data(), false)) {
        context_.log().write("USB tx/rx error @send_usb_frame_v2");
        return false;
    }
    // decode_code_reply sets reply_code before any check, so the caller sees the answered code
    // even after a refusal or CRC error; a good frame with another code still fills reply_hex but
    // returns false.
    switch (decode_code_reply(reply_, lengths_, reply_code, reply_hex)) {
    case Code_reply_status::refused:
        context_.log().write("error @send_usb_frame_v2");
        return false;
    case Code_reply_status::crc_error:
        context_.log().write("CRC error @send_usb_frame_v2");
        return false;
    case Code_reply_status::good:
        break;
    }
    context_.log().write("good frame @send_usb_frame_v2");
    if (reply_code != code) {
        context_.log().write("tx/rx frame code error @send_usb_frame_v2");
        return false;
    }
    context_.log().write("frame code OK @send_usb_frame_v2");
    return true;
}

bool USB_protocol::send_v5_comm_mode()
{
    if (!link_)
        return false;
    clear_buffers();
    // The request is the marker byte, a zero and the cleared rest; success is only the marker
    // echoed in byte 0.
    request_[0] = usb_v5_mode::marker;
    request_[1] = 0;
    if (!link_->send_receive(request_.data(), reply_.data(), false)) {
        context_.log().write("USB tx/rx error @send_v5_comm_mode");
        return false;
    }
    const bool good = reply_[0] == usb_v5_mode::marker;
    context_.log().write(good ? "good frame @send_v5_comm_mode" : "error @send_v5_comm_mode");
    return good;
}

bool USB_protocol::scan_lock(std::uint8_t value)
{
    return letter_exchange(usb_letter::scan_lock, &value, 1);
}

bool USB_protocol::start_scan(std::uint8_t value)
{
    return letter_exchange(usb_letter::start_scan, &value, 1);
}

bool USB_protocol::set_line_voltage(std::uint8_t first, std::uint8_t second)
{
    const std::uint8_t data[] = {first, second};
    return letter_exchange(usb_letter::line_voltage, data, sizeof data);
}

bool USB_protocol::send_detector_frame(const Frame9& frame)
{
    return letter_exchange(usb_letter::send_detector_frame, frame.data(), frame.size());
}

bool USB_protocol::fetch_detector_frame(Frame9& frame)
{
    // Zeroed first, so a failed exchange leaves an all-zero frame rather than an earlier one.
    frame.fill(0);
    if (!letter_exchange(usb_letter::fetch_detector_frame, nullptr, 0, frame.size()))
        return false;
    // The nine data bytes sit right after the letter, from index 4 of the reply.
    std::copy_n(reply_.begin() + usb_frame::data_index, frame.size(), frame.begin());
    return true;
}

bool USB_protocol::read_scan_result(Loop_presence& present)
{
    if (!letter_exchange(usb_letter::read_scan_result, nullptr, 0, scan_bitmap_bytes))
        return false;
    // The 13 bitmap bytes become 100 presence flags, one per loop address.
    present = unpack_scan_bitmap(reply_.data() + usb_frame::data_index);
    return true;
}

// Each identity text is the link's, or empty when no link exists.
std::string USB_protocol::vid_text() const { return link_ ? link_->VID() : std::string(); }
std::string USB_protocol::pid_text() const { return link_ ? link_->PID() : std::string(); }
std::string USB_protocol::revision_text() const { return link_ ? link_->REV() : std::string(); }
std::string USB_protocol::manufacturer_text() const { return link_ ? link_->manufacturer() : std::string(); }
std::string USB_protocol::product_text() const { return link_ ? link_->product() : std::string(); }

} // namespace kw
