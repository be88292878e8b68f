/*
 * Formats one finished Detector_result two ways: as a readable line, where absent values are
 * simply left out, and as a JSON object with a fixed set of keys, where absent values are null.
 * Unknown addresses are negative and optional measurements are std::optional; both become null in
 * JSON.
 */
#include "cli/Production_record.hpp"

#include <cmath>
#include <cstdio>

namespace kw::cli {

namespace {

std::string celsius(double value)
{
    char buf[32];
    // One decimal with the degree sign, so 21.46 gives "21.5°C".
    std::snprintf(buf, sizeof buf, "%.1f°C", value);
    return buf;
}

double tenths(double value)
{
    // Rounds to tenths so the JSON number agrees with the one-decimal text of the readable line.
    return std::round(value * 10.0) / 10.0;
}

template <typename T> Json or_null(const std::optional<T>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

std::string production_line(const Detector_result& r)
{
    char number[16];
    // Right-aligns the detector number in four columns: 7 gives "   7".
    std::snprintf(number, sizeof number, "%4d", r.number);
    // An empty code shows as "0x0000". The code and outcome are padded to 8 and 10 code points so
    // later fields line up from line to line.
    std::string line = std::string(number) + "  " + pad_right(r.code_text.empty() ? "0x0000" : r.code_text, 8)
        + "  " + pad_right(std::string(detector_outcome_name(r.outcome)), 10);
    // Shown when either address is known. before -1 and after 5 give "ADR ? -> 5"; before 3 and
    // after 3 give "ADR 3".
    if (r.address_before >= 0 || r.address_after >= 0) {
        line += "  ADR ";
        line += r.address_before >= 0 ? std::to_string(r.address_before) : "?";
        if (r.address_after >= 0 && r.address_after != r.address_before)
            line += " -> " + std::to_string(r.address_after);
    }
    if (r.u0)
        line += "  U0 " + std::to_string(*r.u0);
    if (r.u0_flash)
        line += "  U0 FLASH " + std::to_string(*r.u0_flash);
    if (r.ur)
        line += "  UR " + std::to_string(*r.ur);
    if (r.urc)
        line += "  URc " + std::to_string(*r.urc);
    // Temperatures appear only when both readings exist.
    if (r.t1_celsius && r.t2_celsius)
        line += "  T " + celsius(*r.t1_celsius) + " " + celsius(*r.t2_celsius);
    if (r.stored_crcs)
        line += "  CRC_F " + hex4((*r.stored_crcs)[0]) + " " + hex4((*r.stored_crcs)[1]) + " "
            + hex4((*r.stored_crcs)[2]);
    if (!r.message.empty())
        line += "  " + r.message;
    return line;
}

Json production_json(const Detector_result& r)
{
    Json j = Json::object();
    j["detector"] = r.number;
    j["code"] = r.code_text;
    j["result"] = std::string(detector_outcome_name(r.outcome));
    // Negative addresses mean unknown and become null.
    j["address_before"] = r.address_before >= 0 ? Json(r.address_before) : Json(nullptr);
    j["address_after"] = r.address_after >= 0 ? Json(r.address_after) : Json(nullptr);
    j["steps_requested"] = r.plan.requested_step_names(false);
    j["steps_done"] = r.plan.requested_step_names(true);
    j["u0"] = or_null(r.u0);
    j["u0_flash"] = or_null(r.u0_flash);
    j["ur"] = or_null(r.ur);
    j["urc"] = or_null(r.urc);
    j["t1_c"] = r.t1_celsius ? Json(tenths(*r.t1_celsius)) : Json(nullptr);
    j["t2_c"] = r.t2_celsius ? Json(tenths(*r.t2_celsius)) : Json(nullptr);
    if (r.stored_crcs)
        j["crc"] = Json{{"B", (*r.stored_crcs)[0]}, {"C", (*r.stored_crcs)[1]}, {"D", (*r.stored_crcs)[2]}};
    else
        j["crc"] = nullptr;
    if (r.seg_c) {
        Json seg_c = Json::object();
        // Pairs the i-th field name with the i-th stored value.
        for (std::size_t i = 0; i < seg_c_field_names.size(); ++i)
            seg_c[seg_c_field_names[i]] = (*r.seg_c)[i];
        j["seg_c"] = seg_c;
    } else {
        j["seg_c"] = nullptr;
    }
    // A negative duration and an empty message both become null.
    j["time_ms"] = r.duration_ms >= 0 ? Json(r.duration_ms) : Json(nullptr);
    j["message"] = r.message.empty() ? Json(nullptr) : Json(r.message);
    return j;
}

} // namespace kw::cli
