#pragma once
#include "sim/Detector_model.hpp"
#include "sim/Loop_module_model.hpp"
#include "sim/Sim_device.hpp"

#include <memory>
#include <mutex>
#include <vector>

namespace kw {

// Report kinds of the dongle's firmware.
namespace dongle_report {
inline constexpr std::uint8_t detector_request = 0x0A;
inline constexpr std::uint8_t detector_reply = 0x0B;
inline constexpr std::uint8_t no_detector_reply = 0x0C; // no detector answered on the line
inline constexpr std::uint8_t query = 0x05;
inline constexpr std::uint8_t query_reply = 0xF0;
} // namespace dongle_report

inline constexpr std::uint16_t dongle_vendor_id = 0xABCD;
inline constexpr std::uint16_t dongle_product_id_a = 0xAAAA;
inline constexpr std::uint16_t dongle_product_id_b = 0xBBBB;

// The USB dongle (PIC16F1455): device "B" forwards detector frames to the
// detector plugged into its line and commands to an attached loop module;
// device "A" answers only the dongle-level query. Thread-safe.
class Dongle_model final : public Sim_device {
public:
    enum class Kind { A, B };
    explicit Dongle_model(Kind kind = Kind::B);

    Sim_device_identity identity() const override;
    std::vector<Sim_input_report> handle_output(const Sim_payload& report, std::int64_t now_us) override;

    // One detector, plugged in for good (nullptr: the line is empty).
    void attach_detector(std::shared_ptr<Detector_model> detector);
    // Detectors plugged in one after another from start_us on: each for plugged_ms,
    // then gap_ms with none; after the last one the line stays empty.
    void set_line(std::vector<std::shared_ptr<Detector_model>> line, std::int64_t start_us,
                  std::uint32_t plugged_ms, std::uint32_t gap_ms);
    void attach_loop_module(std::shared_ptr<Loop_module_model> module);

    // The detector on the line at clock time now_us (nullptr when none).
    std::shared_ptr<Detector_model> detector_at(std::int64_t now_us) const;
    std::shared_ptr<Loop_module_model> loop_module() const;

    // Time the firmware takes for one report, besides the detector's own latency.
    void set_base_latency_ms(std::uint32_t ms);
    std::uint64_t report_count() const;

private:
    std::vector<Sim_input_report> detector_request(const Sim_payload& report, std::int64_t now_us);
    std::vector<Sim_input_report> loop_module_command(const Sim_payload& report, std::int64_t now_us);

    mutable std::mutex mutex_;
    Kind kind_;
    std::shared_ptr<Detector_model> detector_;
    std::vector<std::shared_ptr<Detector_model>> line_;
    std::int64_t line_start_us_ = 0;
    std::uint32_t plugged_ms_ = 8000;
    std::uint32_t gap_ms_ = 2000;
    bool use_line_ = false;
    std::shared_ptr<Loop_module_model> loop_module_;
    std::uint32_t base_latency_ms_ = 0;
    std::uint64_t reports_ = 0;
};

} // namespace kw
