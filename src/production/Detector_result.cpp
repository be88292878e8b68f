/*
 * Turns a control's state at the end of one detector's run into one production log record, and
 * names the outcomes for the log. Each optional value is filled only when the plan marks its step
 * done, or from a configuration read that no later write made stale, so unmeasured values stay
 * empty.
 */
#include "production/Detector_result.hpp"

#include "production/Process_control.hpp"

namespace kw {

std::string_view detector_outcome_name(Detector_outcome outcome)
{
    switch (outcome) {
    case Detector_outcome::ok: return "ok";
    case Detector_outcome::incomplete: return "incomplete";
    case Detector_outcome::stopped: return "stopped";
    case Detector_outcome::failed: return "failed";
    }
    // Reached only for a value outside the four enumerators.
    return "unknown";
}

Detector_result Detector_result::from_control(const Process_control& control, int number,
                                              Detector_outcome outcome)
{
    using S = Process_step;
    const Process_plan plan = control.plan();
    const KRV58_procedures& proc = control.procedures();
    const KRV58_flash_config& c = proc.config();
    // The output configuration is the detector's only while no write followed its read.
    const bool config_read = plan.done(S::read_config) && control.config_current();

    Detector_result r;
    r.number = number;
    r.code_text = control.code_text();
    r.code_number = control.code_number();
    r.code_value = control.code_value();
    r.address_before = control.address_before();
    r.address_after = control.address_now();
    r.plan = plan;
    if (plan.done(S::read_u0))
        r.u0 = proc.dust();
    if (plan.done(S::read_u0_flash) || config_read)
        r.u0_flash = c.U0;
    // UR by priority: a current configuration read wins; else a finished write_ur gives the
    // planned value for both UR and URC; else a done read_ur gives UR alone and URC stays empty.
    if (config_read) {
        r.ur = c.UR;
        r.urc = c.URC;
    } else if (plan.done(S::write_ur)) {
        r.ur = std::uint16_t(plan.ur()); // written and read back by the write itself
        r.urc = std::uint16_t(plan.ur());
    } else if (plan.done(S::read_ur)) {
        r.ur = c.UR;
    }
    if (plan.done(S::read_t)) {
        r.t1_celsius = proc.T1_celsius();
        r.t2_celsius = proc.T2_celsius();
        r.t1_raw = proc.T1_raw();
        r.t2_raw = proc.T2_raw();
    }
    if (config_read) {
        // CRC_C comes from the control, not the record, so a SEG_C write made after the read shows
        // here.
        r.stored_crcs = std::array<std::uint16_t, 3>{c.CRC_B, control.crc_c(), c.CRC_D};
        r.seg_c = Seg_c_values{c.F3, c.A1, c.A2, c.F4, c.ANS, c.ALM, c.SP, c.HC, c.F5, c.ST};
        r.production_id = std::array<std::uint16_t, 3>{c.WID, c.D, c.T};
    }
    r.outcome = outcome;
    // A given-up detector overrides the caller's outcome with its failure reason; an ok result
    // keeps an empty message.
    if (control.detector_failed()) {
        r.outcome = Detector_outcome::failed;
        r.message = control.failure_reason();
    } else if (outcome != Detector_outcome::ok) {
        r.message = proc.error_text();
    }
    return r;
}

} // namespace kw
