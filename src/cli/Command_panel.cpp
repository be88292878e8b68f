#include "cli/Cfg_input.hpp"
#include "cli/Commands.hpp"
#include "cli/Device_context.hpp"
#include "cli/Interrupt.hpp"
#include "cli/Output.hpp"
#include "cli/Session_flows.hpp"
#include "config/Editor_codec.hpp"
#include "config/Panel_time_left.hpp"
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
    void append(const std::string& line) override { log_.write("[WEL] " + line); }

private:
    Debug_log& log_;
};

bool found_in_scan(const std::vector<int>& addresses, int address)
{
    return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
}

} // namespace

int command_panel(const Invocation& inv, Device_context& devices, Output& out)
{
    Cfg_input file;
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
        if (ending == Panel_connection::Ending::ended || ending == Panel_connection::Ending::no_protocol)
            end.failure = panel.failure();
        return end;
    };

    if (!panel.connect(inv.password))
        return flow_failure(out, panel.failure(), finish);
    if (inv.command == Command::panel_scan) {
        const Flow_end end = finish();
        return end.failure.empty() ? out.success(end.fields) : out.failure(end.failure, end.fields);
    }
    if (interrupt.interrupted())
        return flow_failure(out, "interrupted", finish);

    if (!found_in_scan(panel.addresses(), inv.panel_address))
        return flow_failure(out, "address " + std::to_string(inv.panel_address) + " did not answer the loop scan",
                            finish);
    panel.select(inv.panel_address);
    const Panel_command kind = inv.command == Command::panel_read ? Panel_command::read : Panel_command::write;
    Detector_session session(*panel.accessor(), devices.clock(), false, devices.options().ignore_crc,
                             out.progress(kind));
    if (inv.command == Command::panel_read)
        return read_flow(session, inv, out, finish);
    return write_flow(
        session, [&](const KRV58_flash_config& read) { return settings_over(file, read); }, out, finish);
}

} // namespace kw::cli
