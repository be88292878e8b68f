/*
 * Renders visits for listing, as JSON objects or CSV lines with the same columns in the same
 * order. Unknown values become null in JSON and empty fields in CSV. celsius_text formats
 * temperatures with one decimal, and the survey report uses it too.
 */
#include "history/Visit_table.hpp"

#include <cstdio>

namespace kw {

namespace {

template <typename T>
nlohmann::ordered_json optional_json(const std::optional<T>& value)
{
    // An empty optional becomes JSON null rather than being left out, so every object has every
    // key.
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

template <typename T>
std::string optional_text(const std::optional<T>& value)
{
    return value ? std::to_string(*value) : std::string();
}

// The column order here must match the fields array in visits_csv, which has no names of its own.
const char* const csv_header =
    "id,time,station,road,loop_address,kind,ok,error,detector,code,WID,STATUS,D,T,U0,UR,URC,dust,CRC_D,CRC_C,"
    "CRC_B,dirt_percent,T1,T2,survey";

} // namespace

nlohmann::ordered_json visit_json(const Visit& v)
{
    nlohmann::ordered_json j;
    // 0: the visit never reached the history (it could not be kept).
    j["id"] = v.id == 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(v.id);
    j["time"] = v.time;
    j["station"] = v.station;
    j["road"] = v.road;
    j["loop_address"] = optional_json(v.loop_address);
    j["kind"] = v.kind;
    j["ok"] = v.ok;
    j["error"] = v.error;
    // An empty key or code string is turned into null, the same as the optional fields.
    j["detector"] = v.detector().empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(v.detector());
    j["code"] = v.code().empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(v.code());
    j["WID"] = optional_json(v.WID);
    j["STATUS"] = optional_json(v.STATUS);
    j["D"] = optional_json(v.D);
    j["T"] = optional_json(v.T);
    j["U0"] = optional_json(v.U0);
    j["UR"] = optional_json(v.UR);
    j["URC"] = optional_json(v.URC);
    j["dust"] = optional_json(v.dust);
    j["CRC_D"] = optional_json(v.CRC_D);
    j["CRC_C"] = optional_json(v.CRC_C);
    j["CRC_B"] = optional_json(v.CRC_B);
    j["dirt_percent"] = optional_json(v.dirt_percent);
    j["T1"] = optional_json(v.T1);
    j["T2"] = optional_json(v.T2);
    j["survey"] = optional_json(v.survey);
    return j;
}

std::string celsius_text(const std::optional<double>& value)
{
    if (!value)
        return {};
    char text[32];
    // One decimal after rounding, e.g. 23.04 gives "23.0"; 32 bytes holds any double printed this
    // way.
    std::snprintf(text, sizeof text, "%.1f", *value);
    return text;
}

std::string visits_csv(const std::vector<Visit>& visits)
{
    std::string out = std::string(csv_header) + "\n";
    for (const Visit& v : visits) {
        // Fields are in header order; ok is written as "1" or "0", and id 0 is written as "0"
        // where the JSON gives null.
        const std::string fields[] = {
            std::to_string(v.id), v.time, v.station, v.road, optional_text(v.loop_address), v.kind,
            v.ok ? "1" : "0", v.error, v.detector(), v.code(), optional_text(v.WID), optional_text(v.STATUS),
            optional_text(v.D), optional_text(v.T), optional_text(v.U0), optional_text(v.UR), optional_text(v.URC),
            optional_text(v.dust), optional_text(v.CRC_D), optional_text(v.CRC_C), optional_text(v.CRC_B),
            optional_text(v.dirt_percent), celsius_text(v.T1), celsius_text(v.T2), optional_text(v.survey)};
        bool first = true;
        for (const std::string& field : fields) {
            if (!first)
                out += ',';
            // Every field goes through csv_field, so commas or quotes in the error or station text
            // cannot shift the columns.
            out += csv_field(field);
            first = false;
        }
        out += '\n';
    }
    return out;
}

} // namespace kw
