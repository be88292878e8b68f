#include "cli/Cli.hpp"

#include "cli/Arguments.hpp"
#include "cli/Cli_parser.hpp"
#include "cli/Commands.hpp"
#include "cli/Console_capture.hpp"
#include "cli/Device_context.hpp"
#include "cli/Output.hpp"
#include "cli/Terminal.hpp"
#include "history/History.hpp"
#include "history/History_database.hpp"
#include "platform/Context.hpp"
#include "platform/System_calls.hpp"

#include <exception>
#include <filesystem>
#include <ostream>
#include <string_view>

namespace kw::cli {

namespace {

const char* const program = "kestrel: ";

int dispatch(const Invocation& inv, Device_context& devices, Output& out)
{
    switch (inv.command) {
    case Command::info: return command_info(inv, devices, out);
    case Command::read: return command_read(inv, devices, out);
    case Command::write: return command_write(inv, devices, out);
    case Command::set_address: return command_set_address(inv, devices, out);
    case Command::set_ur: return command_set_ur(inv, devices, out);
    case Command::cfg_decode: return command_cfg_decode(inv, out);
    case Command::monitor: return command_monitor(inv, devices, out);
    case Command::panel_scan:
    case Command::panel_read:
    case Command::panel_write:
    case Command::panel_survey: return command_panel(inv, devices, out);
    case Command::loop_read_present:
    case Command::loop_read_in_system:
    case Command::loop_write_in_system:
    case Command::loop_read_options:
    case Command::loop_write_options: return command_loop(inv, devices, out);
    case Command::production: return command_production(inv, devices, out);
    case Command::restore: return command_restore(inv, devices, out);
    case Command::history: return command_history(inv, devices, out);
    case Command::report_survey: return command_report(inv, devices, out);
    case Command::report_production: return command_report_production(inv, devices, out);
    }
    return exit_usage;
}

// Points the debug log at the file for this run and back to discarding afterwards.
class Debug_log_file {
public:
    Debug_log_file(Debug_log& log, const std::string& path) : log_(log)
    {
        if (path.empty())
            return;
        if (!log_.open_file(path))
            throw Usage_error("--debug-log: cannot open " + path + " for writing");
        active_ = true;
    }
    ~Debug_log_file()
    {
        if (active_)
            log_.discard();
    }
    Debug_log_file(const Debug_log_file&) = delete;
    Debug_log_file& operator=(const Debug_log_file&) = delete;

private:
    Debug_log& log_;
    bool active_ = false;
};

// Whether --json was asked for, known even when the rest of the line cannot be parsed.
bool asks_for_json(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--")
            break;
        if (a == "--json")
            return true;
    }
    return false;
}

// A command that wrote its report, log or settings over the history would wipe every
// visit kept there.
void refuse_the_history_as_output(const Invocation& inv)
{
    const std::filesystem::path history =
        inv.global.history_path.empty() ? default_history_path() : sys::path_from_text(inv.global.history_path);
    const bool saves = inv.command == Command::read;
    const std::pair<std::string, const char*> outputs[] = {
        {inv.pdf, "report --pdf"},
        {inv.production.log_path, "production --log"},
        {inv.global.debug_log, "--debug-log"},
        {saves ? inv.file : std::string(), "read --save"},
    };
    for (const auto& [file, option] : outputs) {
        std::error_code error;
        if (!file.empty() && std::filesystem::equivalent(sys::path_from_text(file), history, error))
            throw Usage_error(std::string(option) + ": " + file + " is the detector history; choose another file");
    }
}

} // namespace

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    bool json = asks_for_json(argc, argv);
    try {
        const Parse_outcome parsed = parse_command_line(argc, argv);
        if (!parsed.invocation) {
            out << parsed.help_text << std::flush;
            return exit_ok;
        }
        const Invocation& inv = *parsed.invocation;
        json = json || inv.global.json;
        refuse_the_history_as_output(inv);
        Context context;
        Debug_log_file log(context.log(), inv.global.debug_log);
        const Console_capture console(context);
        Device_context devices(inv.global, context);
        // The progress line is for a person at a terminal, not for a script or a file.
        const bool terminal = output_is_terminal();
        Output output(out, err, json, !json && terminal);
        // A build without a history mentions it only to whoever asked for one.
        const bool quiet_history = !History_database::available() && inv.global.history_path.empty();
        devices.set_history_warning([&output, quiet_history](const std::string& reason) {
            if (!quiet_history)
                output.warning("kestrel: the history cannot be kept (" + reason + "); the work goes on without it");
        });
        return dispatch(inv, devices, output);
    } catch (const Usage_error& e) {
        err << program << e.what() << '\n' << std::flush;
        // A script reading the JSON answer learns of the failure there too.
        if (json)
            Output(out, err, true).failure(e.what());
        return exit_usage;
    } catch (const std::exception& e) {
        // Nothing below should throw; if something does, say so in one line.
        Output output(out, err, json);
        return output.failure(std::string("unexpected error: ") + e.what());
    }
}

} // namespace kw::cli
