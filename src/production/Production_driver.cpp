#include "production/Production_driver.hpp"

#include "config/KRV58_flash_config.hpp"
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
}

int Production_driver::run(const std::atomic<bool>& stop)
{
    while (!stop.load() && step()) {
    }
    if (tracking_ && !reported_)
        finish(Detector_outcome::stopped);
    return finished_;
}

bool Production_driver::step()
{
    run_runner_pass(control_, clock_, *this);
    return count_ <= 0 || finished_ < count_;
}

void Production_driver::update_2()
{
    if (tracking_ && !control_.detector_flags().seen()) {
        if (!reported_)
            finish(Detector_outcome::incomplete);
        tracking_ = false;
    }
    if (control_.detector_flags().new_detector()) {
        // Like the window's address box, the address stops at the last loop address.
        if (increment_address_ && address_ < krv58::address_max) {
            ++address_;
            control_.set_plan_address(address_);
        }
        control_.detector_flags().acknowledge();
    }
    // Also a detector that an earlier runner greeted: it is in the dongle all the same.
    if (!tracking_ && control_.detector_flags().seen()) {
        tracking_ = true;
        reported_ = false;
        ++detectors_;
    }
    if (tracking_ && control_.dongle_state() == Process_control::state_present &&
        control_.code_number() != 0)
        code_text_ = control_.code_text();
    if (tracking_ && !reported_ && control_.detector_flags().acknowledged() &&
        control_.plan().all_requested_done())
        finish(Detector_outcome::ok);
    if (on_pass_)
        on_pass_(control_);
}

void Production_driver::finish(Detector_outcome outcome)
{
    reported_ = true;
    if (outcome != Detector_outcome::stopped)
        ++finished_;
    if (!on_result_)
        return;
    Detector_result result = Detector_result::from_control(control_, detectors_, outcome);
    result.code_text = code_text_;
    on_result_(result);
}

} // namespace kw
