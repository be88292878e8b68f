/*
 * Runs production without a window. The constructor hands the settings to the control, and each
 * step runs one runner pass with this object as the Runner_updates. In update_2 the tracker
 * reports finished detectors and new detectors are greeted. run repeats steps until it is stopped,
 * the count is reached or the addresses run out, and then reports any detector still in progress.
 * deliver counts every non-stopped result and forwards each result to the callback.
 */
#include "production/Production_driver.hpp"

#include "config/KRV58_flash_config.hpp"
#include "platform/Clock.hpp"
#include "production/Process_control.hpp"

namespace kw {

Production_driver::Production_driver(Process_control& control, Clock& clock,
                                     const Production_settings& settings)
    : control_(control),
      clock_(clock),
      increment_address_(settings.increment_address),
      count_(settings.count),
      address_(settings.plan.address())
{
    control_.assign_plan(settings.plan);
    control_.set(settings.cmpl_setting, settings.ignore_crc);
    control_.set_config_encoder(settings.encoder);
    tracker_.set_limits(settings.limits);
}

int Production_driver::run(const std::atomic<bool>& stop)
{
    // The work is all in step; the stop flag is checked before every pass.
    while (!stop.load() && step()) {
    }
    // A detector still in progress goes through the same deliver path, so on_result sees it once,
    // and it is not counted as finished.
    if (auto result = tracker_.stop(&control_, clock_.now_ms())) {
        if (address_range_ended_)
            result->message = "not programmed: the last loop address (" + std::to_string(krv58::address_max)
                + ") was already given";
        deliver(*result);
    }
    return finished_;
}

bool Production_driver::step()
{
    run_runner_pass(control_, clock_, *this);
    // A count of 0 or less means no limit. With count 3 the run ends once finished_ reaches 3.
    return !address_range_ended_ && (count_ <= 0 || finished_ < count_);
}

void Production_driver::update_2()
{
    if (auto result = tracker_.follow(control_, clock_.now_ms()))
        deliver(*result);
    // The new-detector flag is acknowledged only when greet accepts the detector. When the
    // addresses have run out it stays unacknowledged, and step ends the run.
    if (control_.detector_flags().new_detector() && greet())
        control_.detector_flags().acknowledge();
    if (on_pass_)
        on_pass_(control_);
}

// "Auto ADR+1": the next address, unless there is none left for an address write.
bool Production_driver::greet()
{
    if (!increment_address_)
        return true;
    // At address_max no further address is left. This stops the run only when an address write is
    // requested.
    if (address_ >= krv58::address_max) {
        if (!control_.plan().requested(Process_step::write_address))
            return true;
        address_range_ended_ = true;
        return false; // left ungreeted: no step runs on it
    }
    ++address_;
    control_.set_plan_address(address_);
    return true;
}

void Production_driver::deliver(const Detector_result& result)
{
    // Stopped results reach the callback but never count toward the count.
    if (result.outcome != Detector_outcome::stopped)
        ++finished_;
    if (on_result_)
        on_result_(result);
}

} // namespace kw
