#include "production/Detector_result.hpp"

#include "production/Process_control.hpp"

namespace kw {

std::string_view detector_outcome_name(Detector_outcome outcome)
{
    switch (outcome) {
    case Detector_outcome::ok: return "ok";
    case Detector_outcome::incomplete: return "incomplete";
    case Detector_outcome::stopped: return "stopped";
    }
    return "unknown";
}

Detector_result Detector_result::from_control(const Process_control& control, int number,
                                              Detector_outcome outcome)
{
    using S = Process_step;
    const Process_plan plan = control.plan();
    const KRV58_procedures& proc = control.procedures();
    const KRV58_flash_config& c = proc.config();
    const bool config_read = plan.done(S::read_config);

    Detector_result r;
    r.number = number;
    r.code_text = control.code_text();
    r.address_before = control.address_before();
    r.address_after = control.address_now();
    r.plan = plan;
    if (plan.done(S::read_u0))
        r.u0 = proc.dust();
    if (plan.done(S::read_u0_flash) || config_read)
        r.u0_flash = c.U0;
    if (plan.done(S::write_ur)) {
        r.ur = std::uint16_t(plan.ur());
        r.urc = std::uint16_t(plan.ur());
    } else {
        if (plan.done(S::read_ur) || config_read)
            r.ur = c.UR;
        if (config_read)
            r.urc = c.URC;
    }
    if (plan.done(S::read_t)) {
        r.t1_celsius = proc.T1_celsius();
        r.t2_celsius = proc.T2_celsius();
    }
    if (config_read)
        r.stored_crcs = std::array<std::uint16_t, 3>{c.CRC_B, c.CRC_C, c.CRC_D};
    r.outcome = outcome;
    if (outcome != Detector_outcome::ok)
        r.message = proc.error_text();
    return r;
}

} // namespace kw
