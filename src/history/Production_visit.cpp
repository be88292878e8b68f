/*
 * Turns a production line's Detector_result into a history Visit of kind production on the dongle
 * road. It copies the identity, production identifier, readings and stored CRCs where the result
 * has them. It attaches a Production_mark holding the run id, the detector's number, the log
 * sequence, operator, version, outcome name, prior address, requested steps and the seg C settings
 * as JSON.
 */
#include "history/Production_visit.hpp"

#include <nlohmann/json.hpp>

namespace kw {

namespace {

std::string steps_text(const Process_plan& plan)
{
    // Names are joined with "; ", so two steps a and b give "a; b"; no steps give an empty string.
    std::string text;
    for (const auto& name : plan.requested_step_names(true))
        text += (text.empty() ? "" : "; ") + name;
    return text;
}

std::string settings_json(const Detector_result& r)
{
    // With no seg C read the settings stay an empty string, not "{}".
    if (!r.seg_c)
        return {};
    // ordered_json keeps the keys in the order of seg_c_field_names.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < seg_c_field_names.size(); ++i)
        j[seg_c_field_names[i]] = (*r.seg_c)[i];
    return j.dump();
}

} // namespace

Visit production_visit(const Detector_result& r, const Production_run_info& run, std::optional<std::int64_t> sequence)
{
    Visit v;
    v.road = road_dongle;
    v.kind = visit_kind::production;
    v.ok = r.outcome == Detector_outcome::ok;
    // When not ok, the result's own message is used, or the outcome's name when that message is
    // empty.
    v.error = v.ok ? std::string() : r.message.empty() ? std::string(detector_outcome_name(r.outcome)) : r.message;
    // A negative address means it is not known, and loop_address is then left unset.
    if (r.address_after >= 0)
        v.loop_address = r.address_after;
    if (r.code_number != 0) { // 0: the detector never answered its identity
        v.info = r.code_number;
        v.value = r.code_value;
    }
    if (r.production_id) {
        v.WID = (*r.production_id)[0];
        v.D = (*r.production_id)[1];
        v.T = (*r.production_id)[2];
    }
    // The flash U0 goes to U0, while r.u0 is kept as the dust value.
    v.U0 = r.u0_flash;
    v.dust = r.u0;
    v.UR = r.ur;
    v.URC = r.urc;
    v.T1 = r.t1_celsius;
    v.T2 = r.t2_celsius;
    if (r.stored_crcs) {
        v.CRC_B = (*r.stored_crcs)[0];
        v.CRC_C = (*r.stored_crcs)[1];
        v.CRC_D = (*r.stored_crcs)[2];
    }
    // An empty station is left empty so the recorder can fill in its own.
    if (!run.station.empty())
        v.station = run.station;
    Production_mark mark;
    mark.run = run.run_id;
    mark.number = r.number;
    mark.sequence = sequence;
    mark.operator_name = run.operator_name;
    mark.version = run.version;
    mark.result = std::string(detector_outcome_name(r.outcome));
    if (r.address_before >= 0)
        mark.address_before = r.address_before;
    mark.steps = steps_text(r.plan);
    mark.settings = settings_json(r);
    v.production = std::move(mark);
    return v;
}

} // namespace kw
