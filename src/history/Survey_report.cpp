/*
 * Builds a survey's report from the history and renders it as CSV. survey_report finds the survey
 * (the given id, or the latest), loads its visits, and turns each visit into a Report_row. A row's
 * dirt_change is found by asking the history for the detector's previous dirt reading. Every
 * history call reports failure through the shared error string, and the report stops at the first
 * one.
 */
#include "history/Survey_report.hpp"

#include "history/Visit_table.hpp"

namespace kw {

namespace {

// The address is -1 when the visit has no loop address. Example: dirt 40 now and 25 at the
// previous reading gives a dirt_change of 15.
Report_row row_of(const History_database& history, const Visit& v, std::string& error)
{
    Report_row row;
    row.address = v.loop_address.value_or(-1);
    row.detector = v.detector();
    row.code = v.code();
    row.dirt_percent = v.dirt_percent;
    row.T1 = v.T1;
    row.T2 = v.T2;
    row.ok = v.ok;
    row.result = v.ok ? "OK" : v.error;
    std::optional<int> previous;
    // The change is left empty when there is no dirt now, no detector key, a failed lookup, or no
    // earlier reading.
    if (v.dirt_percent && !row.detector.empty() && history.previous_dirt(row.detector, v.id, previous, error) &&
        previous)
        row.dirt_change = *v.dirt_percent - *previous;
    return row;
}

// Gives "" for an empty optional, which leaves that CSV column blank.
template <typename T>
std::string text_of(const std::optional<T>& value)
{
    return value ? std::to_string(*value) : std::string();
}

} // namespace

bool survey_report(const History_database& history, std::optional<std::int64_t> id, Survey_report& report,
                   std::string& error)
{
    std::optional<Survey> survey;
    if (!history.survey(id, survey, error))
        return false;
    if (!survey) {
        error = id ? "no survey " + std::to_string(*id) + " in the history" : "no survey in the history";
        return false;
    }
    report.survey = *survey;
    std::vector<Visit> visits;
    if (!history.visits({.survey = survey->id}, visits, error))
        return false;
    report.rows.clear();
    for (const Visit& v : visits) {
        report.rows.push_back(row_of(history, v, error));
        // row_of signals a failed lookup only by filling error, so the report checks the string
        // after each row.
        if (!error.empty())
            return false;
    }
    return true;
}

std::string survey_report_csv(const Survey_report& report)
{
    // The ok flag is not a column: the result column already carries "OK" or the error text.
    std::string out = "address,detector,code,dirt_percent,T1,T2,result,dirt_change\n";
    for (const Report_row& r : report.rows)
        out += std::to_string(r.address) + "," + csv_field(r.detector) + "," + csv_field(r.code) + "," +
               text_of(r.dirt_percent) + "," + celsius_text(r.T1) + "," + celsius_text(r.T2) + "," +
               csv_field(r.result) + "," + text_of(r.dirt_change) + "\n";
    return out;
}

} // namespace kw
