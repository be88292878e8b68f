/*
 * Implements the panel commands: scan, survey, read and write. Each one connects with the
 * password, and every way out goes through the Flow_finish lambda, which disconnects and gathers
 * the scanned addresses and the connection log. Survey reads every scanned detector through
 * Loop_survey. Read and write check and select one address, then run the shared read or write flow
 * over a Detector_session on the panel's accessor. Connection log lines are both printed and kept
 * for the JSON answer, while protocol debug lines go to the debug log.
 */
#include "cli/Cfg_input.hpp"
#include "cli/Commands.hpp"
#include "cli/Device_context.hpp"
#include "cli/Interrupt.hpp"
#include "cli/Output.hpp"
#include "cli/Session_flows.hpp"
#include "config/Editor_codec.hpp"
#include "config/Panel_time_left.hpp"
#include "history/Loop_survey.hpp"
#include "history/Visit_table.hpp"
#include "memory/Panel_connection.hpp"
#include "platform/Context.hpp"

#include <algorithm>

namespace kw::cli {

namespace {

// The panel road has no debug pane here; what the window would show there goes to
// the debug log.
class Debug_log_view final : public Protocol_debug_view {
public:
    explicit Debug_log_view(Debug_log& log) : log_(log) {}
    // The prefix lets panel protocol lines be told apart from other lines in the shared debug log.
    void append(const std::string& line) override { log_.write("[WEL] " + line); }

private:
    Debug_log& log_;
};

bool found_in_scan(const std::vector<int>& addresses, int address)
{
    return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
}

std::string seconds_text(std::int64_t ms)
{
    // Rounds up to whole seconds: 1001 ms gives "2 s", and 0 ms gives "0 s".
    return std::to_string((ms + 999) / 1000) + " s";
}

std::string survey_line(const Visit& v)
{
    // Dereferences loop_address without a check, so the visit passed in must have a loop address.
    std::string line = pad_right(std::to_string(*v.loop_address), 4) + pad_right(v.detector().empty() ? "-" : v.detector(), 16) +
                       pad_right(v.code().empty() ? "-" : v.code(), 10);
    if (!v.ok)
        return line + "błąd: " + v.error;
    // A missing dirt reading or temperature shows as "?", where the history table shows "-".
    line += "zabrudzenie " + (v.dirt_percent ? std::to_string(*v.dirt_percent) + "%" : std::string("?"));
    line += "  T1 " + (v.T1 ? celsius_text(v.T1) : std::string("?")) + "  T2 " + (v.T2 ? celsius_text(v.T2) : std::string("?"));
    return line + "  ok";
}

// Every detector the scan found, read and recorded; Ctrl-C stops between detectors.
// The connection ends as after every panel command.
int survey_flow(Panel_connection& panel, const Invocation& inv, Device_context& devices, Output& out,
                const Flow_finish& finish, const Interrupt_guard& interrupt)
{
    Loop_survey::Hooks hooks;
    hooks.starting = [&](const Loop_survey::Progress& p) {
        out.line("Czujka " + std::to_string(p.address) + " (" + std::to_string(p.index + 1) + " z " +
                 std::to_string(p.total) + "), pozostało około " + seconds_text(p.remaining_ms));
    };
    hooks.done = [&](const Visit& v, const Loop_survey::Progress&) { out.line(survey_line(v)); };
    hooks.stop_requested = [&] { return interrupt.interrupted(); };
    Loop_survey survey(panel, devices.clock(), devices.history(), inv.full, hooks);
    const Survey done = survey.run();
    if (done.stopped)
        out.line("Przegląd przerwany.");

    // finish runs whether or not the survey was stopped, so the connection is ended before the
    // answer goes out.
    const Flow_end end = finish();
    Json body = end.fields;
    Json visits = Json::array();
    for (const Visit& v : survey.visits())
        visits.push_back(visit_json(v));
    // A survey id of 0 goes out as null.
    body["survey"] = Json{{"id", done.id == 0 ? Json(nullptr) : Json(done.id)}, {"started", done.started},
                          {"full", done.full}, {"stopped", done.stopped}, {"detectors", done.detectors}};
    body["visits"] = visits;
    std::string failure = end.failure;
    // Any failed read turns the command into a failure, e.g. "2 of 5 detectors could not be read",
    // with a connection failure on the next line. The body still carries every visit.
    if (const int failed = survey.failures(); failed > 0)
        failure = std::to_string(failed) + " of " + std::to_string(survey.visits().size()) +
                  " detectors could not be read" + (failure.empty() ? "" : "\n" + failure);
    if (!failure.empty())
        return out.failure(failure, body);
    return out.success(body);
}

} // namespace

int command_panel(const Invocation& inv, Device_context& devices, Output& out)
{
    Cfg_input file;
    // Only panel write needs the file. It is loaded before the connection, so a bad file never
    // reaches the panel.
    if (inv.command == Command::panel_write)
        file = load_cfg_input(inv.file, out);

    // Ctrl-C still gives the panel its line and its scanning back (a second one does not).
    const Interrupt_guard interrupt;
    std::vector<std::string> log;
    Debug_log_view debug_view(devices.context().log());
    Panel_connection panel(devices.platform(), devices.clock(), devices.context(), &debug_view,
                           {.log = [&](const std::string& line) {
                               log.push_back(line);
                               out.line(line);
                           }});
    // Every way out ends the connection the way the panel window does, line reset
    // included; a panel left unpowered or not scanning its loop fails the command.
    const Flow_finish finish = [&]() -> Flow_end {
        const Panel_connection::Ending ending = panel.disconnect();
        Flow_end end{Json{{"addresses", panel.addresses()}, {"log", log}}};
        // Only the ended and no_protocol endings produce a failure; any other ending leaves
        // failure empty.
        if (ending == Panel_connection::Ending::ended || ending == Panel_connection::Ending::no_protocol)
            end.failure = panel.failure();
        return end;
    };

    // flow_failure is given finish, so even a failed connect ends the connection.
    if (!panel.connect(inv.password))
        return flow_failure(out, panel.failure(), finish);
    if (inv.command == Command::panel_survey)
        return survey_flow(panel, inv, devices, out, finish, interrupt);
    if (inv.command == Command::panel_scan) {
        // Scan is only connect plus finish: the scanned addresses go out in the fields, and a bad
        // ending turns it into a failure.
        const Flow_end end = finish();
        return end.failure.empty() ? out.success(end.fields) : out.failure(end.failure, end.fields);
    }
    // Checked after connect, so a Ctrl-C during the connection stops the command before any
    // detector exchange.
    if (interrupt.interrupted())
        return flow_failure(out, "interrupted", finish);

    // The target must be among the addresses the scan found; otherwise nothing is selected, read
    // or written.
    if (!found_in_scan(panel.addresses(), inv.panel_address))
        return flow_failure(out, "address " + std::to_string(inv.panel_address) + " did not answer the loop scan",
                            finish);
    panel.select(inv.panel_address);
    const Panel_command kind = inv.command == Command::panel_read ? Panel_command::read : Panel_command::write;
    Detector_session session(*panel.accessor(), devices.clock(), false, devices.options().ignore_crc,
                             out.progress(kind));
    // A panel write can lose the detector's memory as surely as one through the dongle.
    session.set_image_keeper(&devices.images());
    // Visits are recorded with the panel road and the selected address.
    const Recording recording{devices.history(), Visit_road{road_panel, inv.panel_address}};
    if (inv.command == Command::panel_read)
        return read_flow(session, inv, out, recording, finish);
    return write_flow(
        session, [&](const KRV58_flash_config& read) { return settings_over(file, read); }, out, recording,
        inv.dry_run, finish);
}

} // namespace kw::cli
