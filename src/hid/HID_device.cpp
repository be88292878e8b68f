#include "hid/HID_device.hpp"

#include <cstring>

namespace kw {

namespace {
std::string transfer_line(bool ok)
{
    return ok ? "OK [" + std::to_string(hid_report_size) + "]" : "Error [0]";
}
} // namespace

HID_device::HID_device(HID_platform& platform, Clock& clock, Context& context)
    : clock_(clock), log_(context.log()), search_([this](const std::string& line) { trace(line); })
{
    trace("HID device start...");
    session_ = platform.open_session();
}

HID_device::~HID_device()
{
    trace("HID device stop...");
    search_.table_destroy();
    search_.close_handles();
}

void HID_device::trace(const std::string& line) const
{
    log_.write(line);
}

bool HID_device::search(std::string identifier, bool non_blocking)
{
    non_blocking_ = non_blocking;
    if (!search_.find(*session_, std::move(identifier)))
        return false;
    return search_.open(*session_, non_blocking ? HID_search::Open_texts::non_blocking
                                                : HID_search::Open_texts::plain);
}

bool HID_device::send(const std::uint8_t* payload, bool trace_on)
{
    clock_.sleep_ms(transfer_pause_ms);
    out_report_[0] = 0;
    std::memcpy(out_report_.data() + 1, payload, hid_payload_size);
    in_report_.fill(0);
    if (trace_on)
        trace("HID device sending...");

    HID_handle* handle = search_.write_handle();
    const bool ok = handle && handle->write(out_report_.data(), out_report_.size());
    // The platform's write completes before it returns; the poll that sees it
    // complete still costs its pause.
    if (non_blocking_)
        clock_.sleep_ms(poll_pause_ms);

    last_write_result_ = ok ? 1 : 0;
    if (trace_on)
        trace(transfer_line(ok));
    return ok;
}

bool HID_device::receive(std::uint8_t* destination, bool trace_on, std::uint32_t wait_ms)
{
    clock_.sleep_ms(transfer_pause_ms);
    in_report_.fill(0);
    if (trace_on)
        trace("HID device receiving...");

    int polls = 0;
    const HID_read_result r = non_blocking_ ? poll_read(polls, wait_ms) : blocking_read();
    const bool ok = r == HID_read_result::data;
    if (!ok)
        in_report_.fill(0);

    last_read_result_ = ok ? 1 : 0;
    if (trace_on) {
        if (non_blocking_)
            trace("HID device receiving counter = " + std::to_string(polls));
        trace(transfer_line(ok));
    }
    std::memcpy(destination, in_report_.data() + 1, hid_payload_size);
    return ok;
}

// One poll is one read attempt followed by the 1 ms pause, also for the attempt that
// finds the report. The limit is time on the clock, not a count of polls: a pause
// may last longer than asked, and a slow answer must still get its full time.
HID_read_result HID_device::poll_read(int& polls, std::uint32_t wait_ms)
{
    HID_handle* handle = search_.read_handle();
    const std::int64_t deadline_us = clock_.now_us() + std::int64_t(wait_ms) * 1000;
    HID_read_result r = HID_read_result::pending;
    for (polls = 1;; ++polls) {
        r = handle ? handle->read(in_report_.data() + 1, hid_payload_size) : HID_read_result::error;
        clock_.sleep_ms(poll_pause_ms);
        if (r != HID_read_result::pending || clock_.now_us() >= deadline_us)
            return r;
    }
}

HID_read_result HID_device::blocking_read()
{
    HID_handle* handle = search_.read_handle();
    if (!handle)
        return HID_read_result::error;
    for (std::uint32_t waited = 0;; waited += poll_pause_ms) {
        const HID_read_result r = handle->read(in_report_.data() + 1, hid_payload_size);
        if (r != HID_read_result::pending || waited >= blocking_read_limit_ms)
            return r;
        clock_.sleep_ms(poll_pause_ms);
    }
}

} // namespace kw
