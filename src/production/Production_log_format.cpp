/*
 * Turns one detector result into one log line, either a compact JSON object or a CSV row, holding
 * the same values in the same order in both formats. A value that is missing becomes null in JSON
 * and an empty field in CSV. Addresses and durations below zero count as missing. The
 * configuration file, its CRC and the run information come from the log's own state, not from the
 * result. Every number is formatted without regard to the locale.
 */
#include "production/Production_log.hpp"

#include "platform/Convert.hpp"
#include "platform/System_calls.hpp"

#include <charconv>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>

namespace kw {

namespace {

std::string local_time_text(Production_log::Time_point time)
{
    // Whole seconds only; any fraction of a second is dropped.
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    const std::tm tm = sys::local_time(t);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    // The UTC offset is appended, so records from stations in different zones can still be
    // compared.
    return text + sys::utc_offset_text(t);
}

double tenths(double value)
{
    // Rounds to one decimal: 25.64 becomes 25.6 and 25.66 becomes 25.7.
    return std::round(value * 10.0) / 10.0;
}

// Not printf: under a locale with a decimal comma "25,6" would split the CSV field.
std::string celsius_text(double value)
{
    char text[32];
    // Fixed notation with one decimal, so 25 becomes "25.0", and the decimal point never depends
    // on the locale.
    const auto end = std::to_chars(text, text + sizeof text, tenths(value), std::chars_format::fixed, 1);
    return std::string(text, end.ptr);
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i ? " " : "") + names[i];
    return text;
}

using convert::csv_field;

template <typename T> std::string number_or_empty(const std::optional<T>& value)
{
    return value ? std::to_string(*value) : std::string();
}

std::string address_or_empty(std::int32_t address)
{
    // A negative address means it was not known, and it is written as an empty field.
    return address >= 0 ? std::to_string(address) : std::string();
}

template <typename T> nlohmann::ordered_json json_or_null(const std::optional<T>& value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json text_or_null(const std::string& text)
{
    return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}

} // namespace

std::string Production_log::format_line(const Detector_result& r, Time_point time, std::int64_t sequence) const
{
    const auto crc_text = [&](int i) {
        // Indexes 0, 1 and 2 hold CRC_B, CRC_C and CRC_D, each written as 4 hex digits.
        return r.stored_crcs ? convert::hex((*r.stored_crcs)[i], 4) : std::string();
    };
    const std::string config_crc = config_crc32_ ? convert::hex(*config_crc32_, 8) : std::string();
    const std::string result = std::string(detector_outcome_name(r.outcome));

    if (format_ == Format::json_lines) {
        nlohmann::ordered_json j;
        j["time"] = local_time_text(time);
        j["detector"] = r.number;
        j["code"] = r.code_text;
        // A negative address becomes null, matching the empty CSV field.
        j["address_before"] = r.address_before >= 0 ? nlohmann::ordered_json(r.address_before) : nullptr;
        j["address_after"] = r.address_after >= 0 ? nlohmann::ordered_json(r.address_after) : nullptr;
        j["steps_requested"] = r.plan.requested_step_names(false);
        j["steps_done"] = r.plan.requested_step_names(true);
        j["u0"] = json_or_null(r.u0);
        j["u0_flash"] = json_or_null(r.u0_flash);
        j["ur"] = json_or_null(r.ur);
        j["urc"] = json_or_null(r.urc);
        j["t1_c"] = r.t1_celsius ? nlohmann::ordered_json(tenths(*r.t1_celsius)) : nullptr;
        j["t2_c"] = r.t2_celsius ? nlohmann::ordered_json(tenths(*r.t2_celsius)) : nullptr;
        for (int i = 0; i < 3; ++i) {
            static constexpr const char* keys[] = {"crc_b", "crc_c", "crc_d"};
            j[keys[i]] = r.stored_crcs ? nlohmann::ordered_json(crc_text(i)) : nullptr;
        }
        j["config_file"] = text_or_null(config_file_);
        j["config_crc32"] = text_or_null(config_crc);
        j["result"] = result;
        j["message"] = r.message;
        j["sequence"] = sequence;
        j["run"] = text_or_null(run_info_.run_id);
        j["station"] = text_or_null(run_info_.station);
        j["operator"] = text_or_null(run_info_.operator_name);
        j["version"] = text_or_null(run_info_.version);
        for (std::size_t i = 0; i < seg_c_field_names.size(); ++i)
            j[seg_c_field_names[i]] = r.seg_c ? nlohmann::ordered_json(convert::hex((*r.seg_c)[i], 4)) : nullptr;
        j["time_ms"] = r.duration_ms >= 0 ? nlohmann::ordered_json(r.duration_ms) : nullptr;
        // Polish texts go out as UTF-8, not escaped; a broken sequence is replaced.
        return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    }

    std::vector<std::string> fields{
        local_time_text(time),
        std::to_string(r.number),
        r.code_text,
        address_or_empty(r.address_before),
        address_or_empty(r.address_after),
        joined(r.plan.requested_step_names(false)),
        joined(r.plan.requested_step_names(true)),
        number_or_empty(r.u0),
        number_or_empty(r.u0_flash),
        number_or_empty(r.ur),
        number_or_empty(r.urc),
        r.t1_celsius ? celsius_text(*r.t1_celsius) : std::string(),
        r.t2_celsius ? celsius_text(*r.t2_celsius) : std::string(),
        crc_text(0),
        crc_text(1),
        crc_text(2),
        config_file_,
        config_crc,
        result,
        r.message,
        std::to_string(sequence),
        run_info_.run_id,
        run_info_.station,
        run_info_.operator_name,
        run_info_.version,
    };
    // The SEG_C words follow the run information in the order of seg_c_field_names, or empty
    // fields when no image was recorded.
    for (std::size_t i = 0; i < seg_c_field_names.size(); ++i)
        fields.push_back(r.seg_c ? convert::hex((*r.seg_c)[i], 4) : std::string());
    fields.push_back(r.duration_ms >= 0 ? std::to_string(r.duration_ms) : std::string());
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? "," : "") + csv_field(fields[i]);
    return line + "\n";
}

} // namespace kw
