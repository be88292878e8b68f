/*
 * Simulates the USB dongle: handle_output counts each output report, stamps a ready time from the
 * base latency and routes on byte 0. The query is answered by both kinds; kind A stops there,
 * while kind B hands detector requests to whichever detector is on the line at the ready time and
 * loop-module commands to the attached module. The line is either one detector set by
 * attach_detector or a timed sequence set by set_line, and whichever of the two was called last
 * decides what detector_at uses.
 */
#include "sim/Dongle_model.hpp"

#include <algorithm>

namespace kw {

namespace {

// Bytes 1..9 of both the request and the reply report hold the detector frame; byte 0 is the
// report kind.
constexpr std::size_t frame_offset = 1;     // detector frame in bytes 1..9
// The answer time is read from bytes 10 and 11, high byte first: 0x01 0xF4 gives 500 ms.
constexpr std::size_t answer_time_offset = 10; // big-endian milliseconds

Sim_input_report report_at(std::int64_t ready_us, std::uint8_t kind)
{
    Sim_input_report r;
    r.ready_us = ready_us;
    r.payload[0] = kind;
    return r;
}

} // namespace

Dongle_model::Dongle_model(Kind kind) : kind_(kind) {}

Sim_device_identity Dongle_model::identity() const
{
    Sim_device_identity id;
    id.vendor_id = dongle_vendor_id;
    id.product_id = kind_ == Kind::A ? dongle_product_id_a : dongle_product_id_b;
    id.release = 0x0100;
    id.manufacturer = "Kestrel";
    id.product = kind_ == Kind::A ? "KRV58 USB dongle A" : "KRV58 USB dongle";
    return id;
}

std::vector<Sim_input_report> Dongle_model::handle_output(const Sim_payload& report, std::int64_t now_us)
{
    std::uint32_t base_ms = 0;
    {
        // Held only to count and read the latency: detector_at and loop_module take the same
        // non-recursive mutex, so it must be released before routing.
        std::lock_guard lock(mutex_);
        ++reports_;
        base_ms = base_latency_ms_;
    }
    // E.g. now 1,000,000 us with a 5 ms base latency gives ready 1,005,000 us; every answer is
    // timed from here.
    const std::int64_t ready_us = now_us + std::int64_t(base_ms) * 1000;
    const std::uint8_t kind = report[0];
    if (kind == dongle_report::query)
        return {report_at(ready_us, dongle_report::query_reply)};
    if (kind_ == Kind::A)
        return {};
    if (kind == dongle_report::detector_request)
        return detector_request(report, ready_us);
    if (Loop_module_model::handles(kind))
        return loop_module_command(report, ready_us);
    return {}; // unknown reports go unanswered
}

// The dongle puts the frame on the line and waits up to the answer time; it
// reports promptly when no detector answers at all.
std::vector<Sim_input_report> Dongle_model::detector_request(const Sim_payload& report, std::int64_t ready_us)
{
    Sim_frame request{};
    std::copy_n(report.begin() + frame_offset, request.size(), request.begin());
    const std::uint32_t answer_ms = std::uint32_t(report[answer_time_offset] << 8 | report[answer_time_offset + 1]);

    // The detector is picked at the ready time, so a base latency can push a request into a gap.
    const auto detector = detector_at(ready_us);
    const auto reply = detector ? detector->exchange(request) : std::nullopt;
    if (!reply)
        return {report_at(ready_us, dongle_report::no_detector_reply)};
    const std::uint32_t latency_ms = detector->latency_ms();
    // The exchange has already run, so a slow detector has executed the command even though the
    // dongle reports no reply; with latency 300 ms and answer time 200 ms the no-reply report is
    // ready 200 ms after ready_us.
    if (latency_ms > answer_ms)
        return {report_at(ready_us + std::int64_t(answer_ms) * 1000, dongle_report::no_detector_reply)};
    Sim_input_report answer = report_at(ready_us + std::int64_t(latency_ms) * 1000, dongle_report::detector_reply);
    std::copy(reply->begin(), reply->end(), answer.payload.begin() + frame_offset);
    return {answer};
}

std::vector<Sim_input_report> Dongle_model::loop_module_command(const Sim_payload& report, std::int64_t ready_us)
{
    const auto module = loop_module();
    if (!module)
        return {Sim_input_report{ready_us, Sim_payload{}}}; // nothing attached: an empty answer
    const auto reply = module->handle(report);
    if (!reply)
        return {};
    return {Sim_input_report{ready_us, *reply}};
}

void Dongle_model::attach_detector(std::shared_ptr<Detector_model> detector)
{
    std::lock_guard lock(mutex_);
    detector_ = std::move(detector);
    use_line_ = false;
}

void Dongle_model::set_line(std::vector<std::shared_ptr<Detector_model>> line, std::int64_t start_us,
                            std::uint32_t plugged_ms, std::uint32_t gap_ms)
{
    std::lock_guard lock(mutex_);
    line_ = std::move(line);
    line_start_us_ = start_us;
    plugged_ms_ = plugged_ms;
    gap_ms_ = gap_ms;
    use_line_ = true;
}

void Dongle_model::attach_loop_module(std::shared_ptr<Loop_module_model> module)
{
    std::lock_guard lock(mutex_);
    loop_module_ = std::move(module);
}

std::shared_ptr<Detector_model> Dongle_model::detector_at(std::int64_t now_us) const
{
    std::lock_guard lock(mutex_);
    if (!use_line_)
        return detector_;
    const std::int64_t elapsed = now_us - line_start_us_;
    // With the default 8000 ms plugged and 2000 ms gap the period is 10,000,000 us: elapsed
    // 23,500,000 us gives index 2 with remainder 3,500,000, so line_[2] answers, while 28,500,000
    // us falls in the gap.
    const std::int64_t period = (std::int64_t(plugged_ms_) + gap_ms_) * 1000;
    if (elapsed < 0 || period <= 0)
        return nullptr;
    const std::int64_t index = elapsed / period;
    if (index >= std::int64_t(line_.size()) || elapsed % period >= std::int64_t(plugged_ms_) * 1000)
        return nullptr;
    return line_[std::size_t(index)];
}

std::shared_ptr<Loop_module_model> Dongle_model::loop_module() const
{
    std::lock_guard lock(mutex_);
    return loop_module_;
}

void Dongle_model::set_base_latency_ms(std::uint32_t ms)
{
    std::lock_guard lock(mutex_);
    base_latency_ms_ = ms;
}

std::uint64_t Dongle_model::report_count() const
{
    std::lock_guard lock(mutex_);
    return reports_;
}

} // namespace kw
