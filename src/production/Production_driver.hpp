#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "production/Detector_result.hpp"
#include "production/Detector_tracker.hpp"
#include "production/Process_plan.hpp"
#include "production/Production_limits.hpp"
#include "production/Runner_pass.hpp"

namespace kw {

class Clock;
class Config_encoder;
class Process_control;

// What the operator chose for a production run.
struct Production_settings {
    Process_plan plan;             // requested steps, the address to write, the UR to write
    bool increment_address = false; // "Auto ADR+1": each new detector gets the previous address + 1
    std::int32_t cmpl_setting = -1; // -1: automatic
    bool ignore_crc = false;
    Config_encoder* encoder = nullptr; // settings for the write-configuration step; not owned
    Production_limits limits;
    int count = 0;                  // detectors to finish; 0: until stopped
};

// Production without a window: repeats the runner's pass over a control in
// production mode, greets each new detector as the production window does, and
// reports every detector it finishes, successfully or not, exactly once.
class Production_driver final : public Runner_updates {
public:
    using Result_callback = std::function<void(const Detector_result&)>;
    using Pass_callback = std::function<void(const Process_control&)>;

    // Hands the settings to the control (plan, CMPL, ignore-CRC, encoder).
    Production_driver(Process_control& control, Clock& clock, const Production_settings& settings);

    // Called with each finished detector.
    void on_result(Result_callback callback) { on_result_ = std::move(callback); }
    // Called after each pass, after the acknowledgement, e.g. to print status changes.
    void on_pass(Pass_callback callback) { on_pass_ = std::move(callback); }

    // Runs passes until stop is set, the settings' count of detectors is finished or
    // the addresses have run out. A detector still in progress then is reported as
    // stopped. Returns the number of detectors finished (stopped ones not counted).
    int run(const std::atomic<bool>& stop);
    // One pass: cycle, waits and both updates. True while the run should go on.
    bool step();

    int finished() const { return finished_; }
    std::int32_t address() const { return address_; }
    // "Auto ADR+1" reached the last loop address and a further detector came: it was
    // not programmed, since two detectors must never leave with the same address.
    bool address_range_ended() const { return address_range_ended_; }

    void update_1() override {}
    void update_2() override;

private:
    bool greet();
    void deliver(const Detector_result& result);

    Process_control& control_;
    Clock& clock_;
    bool increment_address_;
    int count_;
    std::int32_t address_;
    Result_callback on_result_;
    Pass_callback on_pass_;
    Detector_tracker tracker_;
    int finished_ = 0;
    bool address_range_ended_ = false;
};

} // namespace kw
