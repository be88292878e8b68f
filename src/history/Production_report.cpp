/*
 * Builds the report of one production run from the history. The run's production records come from
 * History_database::production_run. Station, operator and version are taken from the first record,
 * and the start and end times from the first and last. Each record becomes a row and adds to one
 * of four result counts. The CSV form writes one line per row and leaves absent optional fields
 * empty.
 */
#include "history/Production_report.hpp"

#include "history/Visit_table.hpp"

namespace kw {

namespace {

Production_row row_of(const Visit& v)
{
    // The mark is read without a check; the visits here come from production_run, which lists
    // production records.
    const Production_mark& m = *v.production;
    Production_row row;
    row.number = m.number;
    row.sequence = m.sequence;
    row.address = v.loop_address;
    row.detector = v.detector();
    row.code = v.code();
    row.result = m.result;
    row.ok = v.ok;
    // The message is left blank when the error only repeats the result, as production_visit does
    // when it falls back to the outcome's name.
    row.message = v.error == m.result ? std::string() : v.error;
    return row;
}

// Any result other than these three names counts as failed, including unknown text.
void count(Production_report& report, const std::string& result)
{
    if (result == "ok")
        ++report.passed;
    else if (result == "incomplete")
        ++report.incomplete;
    else if (result == "stopped")
        ++report.stopped;
    else
        ++report.failed;
}

template <typename T>
std::string text_of(const std::optional<T>& value)
{
    return value ? std::to_string(*value) : std::string();
}

} // namespace

bool production_report(const History_database& history, const std::optional<std::string>& run,
                       Production_report& report, std::string& error)
{
    std::vector<Visit> visits;
    std::string run_id;
    if (!history.production_run(run, run_id, visits, error))
        return false;
    // An empty run is not an error to the database, but it is one here, and the message names the
    // run that was asked for.
    if (visits.empty()) {
        error = run ? "no production run " + *run + " in the history" : "no production run in the history";
        return false;
    }
    // The report is reset first, so the counts never add onto an earlier use of the same report.
    report = Production_report{};
    report.run = run_id;
    const Visit& first = visits.front();
    report.station = first.station;
    report.operator_name = first.production->operator_name;
    report.version = first.production->version;
    report.started = first.time;
    report.finished = visits.back().time;
    for (const Visit& v : visits) {
        report.rows.push_back(row_of(v));
        count(report, v.production->result);
    }
    return true;
}

std::string production_report_csv(const Production_report& report)
{
    std::string out = "sequence,number,address,detector,code,result,message\n";
    // The number is always written; sequence and address are blank when absent, and the text
    // fields go through csv_field.
    for (const Production_row& r : report.rows)
        out += text_of(r.sequence) + "," + std::to_string(r.number) + "," + text_of(r.address) + "," +
               csv_field(r.detector) + "," + csv_field(r.code) + "," + csv_field(r.result) + "," +
               csv_field(r.message) + "\n";
    return out;
}

} // namespace kw
