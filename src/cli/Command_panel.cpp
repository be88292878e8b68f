#include "cli/Cfg_input.hpp"
#include "cli/Commands.hpp"
#include "cli/Device_context.hpp"
#include "cli/Interrupt.hpp"
#include "cli/Output.hpp"
#include "cli/Session_flows.hpp"
#include "config/Editor_codec.hpp"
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
    std::unique_ptr<Editor_model> editor;
    if (inv.command == Command::panel_write)
        editor = load_cfg_input(inv.file, out);

    // Ctrl-C still gives the panel its line and its scanning back (a second one does not).
    const Interrupt_guard interrupt;
    std::vector<std::string> log;
    Debug_log_view debug_view(devices.context().log());
    Panel_connection panel(devices.platform(), devices.clock(), devices.context(), &debug_view,
                           {.log = [&](const std::string& line) {
                               log.push_back(line);
                               out.line(line);
                           }});
    // Every way out ends the connection the way the panel window does, line reset included.
    const auto finish = [&]() -> Json {
        panel.disconnect();
        return Json{{"addresses", panel.addresses()}, {"log", log}};
    };

    if (!panel.connect(inv.password)) {
        const std::string failure = panel.failure();
        return out.failure(failure, finish());
    }
    if (inv.command == Command::panel_scan)
        return out.success(finish());
    if (interrupt.interrupted())
        return out.failure("interrupted", finish());

    if (!found_in_scan(panel.addresses(), inv.panel_address))
        return out.failure("address " + std::to_string(inv.panel_address) + " did not answer the loop scan",
                           finish());
    panel.select(inv.panel_address);
    Detector_session session(*panel.accessor(), devices.clock(), false, devices.options().ignore_crc,
                             out.progress());
    if (inv.command == Command::panel_read)
        return read_flow(session, inv, out, finish);
    return write_flow(session, encode_config(*editor), out, finish);
}

} // namespace kw::cli
