#pragma once
#include "sim/Detector_model.hpp"
#include "sim/Scene_panel.hpp"
#include "sim/Sim_device.hpp"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

namespace kw {

inline constexpr std::uint16_t panel_vendor_id = 0xABCD;
inline constexpr std::uint16_t panel_product_id = 0x0003;

// What may go wrong with one report sent to the module.
enum class Panel_fault {
    none,
    no_answer,    // the report is lost: nothing is done, nothing answered
    bad_crc,      // the request is carried out; the reply's CRC-16 is corrupted
    wrong_letter, // the request is carried out; the reply carries another letter or code
    reply_aa,     // the module refuses: nothing is done, the reply starts 0xAA
};

// The WEL36 panel's LNK36 USB module as its firmware sees the USB side: the v5
// mode switch, the numeric-code password login, loop scan and scan lock, line
// voltage, and the 'r'/'s' hand-over of detector frames to the detector at the
// frame's loop address. Frames it cannot take are answered with a 0xAA report.
// Thread-safe.
class Panel_model final : public Sim_device {
public:
    static constexpr std::uint32_t scan_duration_ms = 500; // from 'q' until 't' has the result

    explicit Panel_model(Scene_panel setup = {});

    Sim_device_identity identity() const override;
    std::vector<Sim_input_report> handle_output(const Sim_payload& report, std::int64_t now_us) override;

    void attach_detector(int loop_address, std::shared_ptr<Detector_model> detector);
    std::shared_ptr<Detector_model> detector(int loop_address) const;

    // Makes exactly the n-th report (counting from 1) meet the fault.
    void force_fault(std::uint64_t report_number, Panel_fault fault);
    void set_faults(const Scene_panel_faults& faults);
    std::uint64_t report_count() const;
    std::vector<Sim_payload> requests() const; // every report received

    bool v5_mode() const;
    bool logged_in() const;
    std::size_t login_attempts() const;
    // The last 'p' value while the panel's own scanning is locked; nullopt when not locked.
    std::optional<std::uint8_t> scan_lock() const;
    std::size_t scans_started() const;
    std::array<std::uint8_t, 2> line_voltage() const;
    bool line_powered() const;
    std::size_t detector_frames_forwarded() const;

private:
    struct Pending_reply {
        Sim_frame frame;
        std::int64_t ready_us;
    };
    struct Frame_view;

    Panel_fault draw_fault();
    bool refused_letter(const Sim_payload& report); // mutex held
    std::optional<Sim_payload> execute(const Sim_payload& report, std::int64_t now_us);
    std::optional<Sim_payload> numeric_code(const Frame_view& frame);
    std::optional<Sim_payload> letter(const Frame_view& frame, std::int64_t now_us);
    void forward_detector_frame(const Sim_frame& request, std::int64_t now_us);
    Sim_payload scan_bitmap_reply(std::int64_t now_us) const;
    bool powered() const; // mutex held

    mutable std::mutex mutex_;
    Scene_panel setup_;
    std::map<int, std::shared_ptr<Detector_model>> loop_;
    std::map<std::uint64_t, Panel_fault> forced_;
    std::map<std::uint8_t, std::uint64_t> letter_frames_; // frames seen per command letter
    std::mt19937_64 random_;
    std::vector<Sim_payload> requests_;
    std::uint64_t reports_ = 0;
    bool v5_ = false;
    bool logged_in_ = false;
    std::size_t login_attempts_ = 0;
    std::optional<std::uint8_t> scan_lock_;
    std::size_t scans_ = 0;
    std::optional<std::int64_t> scan_done_us_;
    std::array<bool, 100> scan_found_{};
    std::array<std::uint8_t, 2> voltage_{250, 250};
    std::optional<Pending_reply> pending_;
    std::size_t forwarded_ = 0;
};

} // namespace kw
