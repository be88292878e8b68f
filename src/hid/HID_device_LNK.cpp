#include "hid/HID_device_LNK.hpp"

#include <algorithm>

namespace kw {

HID_device_LNK::HID_device_LNK(HID_platform& platform, Clock& clock, Context& context)
    : clock_(clock), log_(context.log()), session_(platform.open_session()), search_([this](const std::string& line) { trace(line); })
{
    trace("HID device start...");
}

HID_device_LNK::~HID_device_LNK()
{
    // The handles close with the search object: a dropped link must not keep the module open.
    search_.table_destroy();
    trace("HID device stop...");
}

void HID_device_LNK::trace(const std::string& line) const
{
    log_.write(std::string(trace_prefix) + line);
}

std::string HID_device_LNK::tag_value(const std::string& device_id, std::string_view tag)
{
    const auto at = device_id.find(tag);
    if (at == std::string::npos)
        return {};
    const std::string rest = device_id.substr(at + tag.size());
    return rest.substr(0, rest.find('&'));
}

bool HID_device_LNK::search()
{
    found_ = false;
    if (!session_ || !search_.find(*session_, std::string(identifier)))
        return false;
    found_ = true;
    // The module's handles are always polled, but traced with the plain texts.
    if (!search_.open(*session_, HID_search::Open_texts::plain))
        return false;

    // Identity strings come from the read handle; a failed query leaves the text empty.
    HID_handle& handle = *search_.read_handle();
    product_ = handle.product_string().value_or(std::string());
    manufacturer_ = handle.manufacturer_string().value_or(std::string());
    VID_ = tag_value(device_ID(), "VID_");
    PID_ = tag_value(device_ID(), "PID_");
    REV_ = tag_value(device_ID(), "REV_");
    return true;
}

bool HID_device_LNK::send_receive(const std::uint8_t* payload, std::uint8_t* destination, bool trace_on)
{
    out_report_[0] = 0;
    std::copy_n(payload, hid_payload_size, out_report_.begin() + 1);
    std::fill(in_report_.begin() + 1, in_report_.end(), std::uint8_t(0));

    if (!write_report(trace_on))
        return false;
    clock_.sleep_ms(write_read_pause_ms);
    const bool read_ok = read_report(trace_on);
    std::copy_n(in_report_.begin() + 1, hid_payload_size, destination);
    return read_ok;
}

// The platform writes synchronously, so the transfer has left the pending state at
// the first poll; that poll still costs its pause.
bool HID_device_LNK::write_report(bool trace_on)
{
    HID_handle* handle = search_.write_handle();
    if (!handle)
        return false;
    const bool written = handle->write(out_report_.data(), out_report_.size());
    clock_.sleep_ms(poll_pause_ms);
    if (trace_on)
        trace("HID device finished sending, counter = 1");
    return written;
}

bool HID_device_LNK::read_report(bool trace_on)
{
    HID_handle* handle = search_.read_handle();
    if (!handle)
        return false;
    HID_read_result status = HID_read_result::pending;
    int polls = 0;
    while (polls < poll_limit) {
        ++polls;
        status = handle->read(in_report_.data() + 1, hid_payload_size);
        clock_.sleep_ms(poll_pause_ms);
        if (status != HID_read_result::pending)
            break;
    }
    if (status != HID_read_result::data)
        std::fill(in_report_.begin() + 1, in_report_.end(), std::uint8_t(0));
    if (trace_on)
        trace("HID device finished receiving, counter = " + std::to_string(polls));
    return status == HID_read_result::data;
}

} // namespace kw
