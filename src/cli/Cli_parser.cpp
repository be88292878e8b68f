/*
 * Turns the program's arguments into one Invocation in two stages. CLI11 first parses into an app
 * whose options are bound by reference: flags and free texts go straight into the Invocation, and
 * values needing checks go as texts into a Raw_arguments. Before that, the arguments are rewritten
 * so --simulate=SCENE reaches a hidden option. validate then converts and range-checks those
 * texts, finds the chosen command and enforces the rules between options, throwing Usage_error
 * with the program's own wording. A help request ends early with the help text instead of an
 * Invocation.
 */
#include "cli/Cli_parser.hpp"

#include "cli/Arguments.hpp"
#include "cli/Cfg_input.hpp"
#include "cli/Cli_help.hpp"
#include "config/KRV58_flash_config.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace kw::cli {

namespace {

// Accepts exactly WWWW-DDDD-TTTT: 14 characters, dashes at positions 4 and 9, and hexadecimal
// digits of either case elsewhere. "1234-5A2C-0c1e" passes, while "1234-5a2c-c1e" fails on length.
// The cast to unsigned char keeps std::isxdigit defined for bytes above 127.
bool valid_detector_id(const std::string& id)
{
    if (id.size() != 14 || id[4] != '-' || id[9] != '-')
        return false;
    for (std::size_t i = 0; i < id.size(); ++i)
        if (i != 4 && i != 9 && !std::isxdigit(static_cast<unsigned char>(id[i])))
            return false;
    return true;
}

// Raw texts as CLI11 collects them; validated into an Invocation afterwards so that
// every message is our own.
struct Raw_arguments {
    // Filled only through the hidden --simulate-scene option that with_scene_option produces. It
    // stays empty for a bare --simulate.
    std::string scene;
    // These defaults are the texts parse_dongle_address and parse_cmpl receive when the option is
    // absent, so an absent option goes through the same parsing as a given one.
    std::string address = "universal";
    std::string cmpl = "auto";
    // Shared by read --save, write, cfg decode, panel write and restore, and likewise number by
    // set-address, set-ur and loop write-options. Only one command is parsed per run, so one field
    // serves them all.
    std::string file;
    std::string number;
    std::string list;
    std::string password;
    // Empty means panel got no --address. validate requires it for read and write and refuses it
    // for scan and survey.
    std::string panel_address;
    std::string cycles;
    std::string write_address;
    std::string write_ur;
    std::string count;
    // validate pairs these texts with its limits and names arrays by index, so the three orders
    // must stay the same.
    std::array<std::string, 5> limits; // u0 min, u0 max, t min, t max, program code
    // Only report survey's --id lands here and is parsed as a number; report production keeps its
    // --id as text in Invocation::report_run.
    std::string report_id;
};

constexpr const char* scene_option = "--simulate-scene";
constexpr std::string_view simulate_with_value = "--simulate=";

// Copies the arguments from index 1, dropping the program name. Each --simulate=VALUE becomes
// three words: "--simulate=line.json" gives --simulate, --simulate-scene, line.json. This lets
// --simulate stay a plain flag while the scene still arrives in one word.
std::vector<std::string> with_scene_option(int argc, const char* const* argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a.substr(0, simulate_with_value.size()) == simulate_with_value) {
            args.emplace_back("--simulate");
            args.emplace_back(scene_option);
            args.emplace_back(a.substr(simulate_with_value.size()));
        } else {
            args.emplace_back(a);
        }
    }
    return args;
}

// Pointers owned by the root app, valid only while it lives. chosen_command reads them after the
// parse.
struct Subcommands {
    CLI::App* info;
    CLI::App* read;
    CLI::App* write;
    CLI::App* set_address;
    CLI::App* set_ur;
    CLI::App* cfg_decode;
    CLI::App* monitor;
    CLI::App* cfg;
    CLI::App* loop;
    CLI::App* panel;
    CLI::App* panel_scan;
    CLI::App* panel_read;
    CLI::App* panel_write;
    CLI::App* loop_present;
    CLI::App* loop_in_system;
    CLI::App* loop_write_in_system;
    CLI::App* loop_options;
    CLI::App* loop_write_options;
    CLI::App* production;
    CLI::App* restore;
    CLI::App* history;
    CLI::App* panel_survey;
    CLI::App* report;
    CLI::App* report_survey;
    CLI::App* report_production;
};

// --address and --cmpl go to raw as texts so validate can parse them with its own messages; the
// rest bind directly into inv.global.
void add_global_options(CLI::App& app, Raw_arguments& raw, Invocation& inv)
{
    app.add_flag("--simulate", inv.global.simulate,
                 "simulated devices: the default scene, or --simulate=SCENE.json for a scene file");
    // --simulate=SCENE.json arrives here (see with_scene_option); a bare --simulate
    // never takes the next word as its scene.
    app.add_option(scene_option, raw.scene)->group("");
    app.add_option("--address", raw.address, "detector address on the dongle road (default universal, 255)")
        ->type_name("N|universal");
    app.add_option("--cmpl", raw.cmpl, "CMPL level 1..31, or automatic (default)")->type_name("N|auto");
    app.add_flag("--ignore-crc", inv.global.ignore_crc,
                 "accept a configuration whose segment CRCs do not match");
    app.add_flag("--json", inv.global.json, "one JSON document on standard output");
    app.add_option("--debug-log", inv.global.debug_log, "write the debug-log lines to FILE")
        ->type_name("FILE");
    app.add_flag("--virtual-time", inv.global.virtual_time,
                 "with --simulate: the whole run on the virtual clock, no real waiting");
    app.add_option("--history", inv.global.history_path,
                   "the detector history file (default ~/.local/share/kestrelwizard/history.sqlite)")
        ->type_name("FILE");
}

// On/off steps bind straight into the Production_options; every numeric value goes to raw as text
// for validate to range-check.
void add_production(CLI::App& p, Raw_arguments& raw, Production_options& o)
{
    auto* ra = p.add_flag("--read-address", o.read_address, "read the detector's address");
    auto* wa = p.add_option("--write-address", raw.write_address, "write this address (0..99)")
                   ->type_name("N");
    p.add_flag("--auto-increment", o.auto_increment, "each new detector gets the previous address + 1");
    auto* ru = p.add_flag("--read-u0", o.read_u0, "read the dust level as U0");
    auto* wu = p.add_flag("--write-u0", o.write_u0, "store U0 from five dust samples (value 28)");
    auto* rr = p.add_flag("--read-ur", o.read_ur, "read UR");
    auto* wr = p.add_option("--write-ur", raw.write_ur, "write UR (11..900)")->type_name("N");
    p.add_flag("--read-u0-flash", o.read_u0_flash, "read U0 stored in flash");
    p.add_flag("--read-t", o.read_t, "read the two raw temperatures");
    p.add_flag("--read-config", o.read_config, "read the configuration");
    p.add_option("--write-config", o.write_config, "write the settings of a .cfg file")
        ->type_name("FILE.cfg");
    p.add_option("--count", raw.count, "stop after N finished detectors")->type_name("N");
    p.add_option("--log", o.log_path, "append a record per finished detector (CSV, or JSON lines for .jsonl)")
        ->type_name("FILE");
    p.add_option("--station", o.station, "station name on each record (default: the host name)")
        ->type_name("NAME");
    p.add_option("--operator", o.operator_name, "operator name on each record")->type_name("NAME");
    p.add_option("--u0-min", raw.limits[0], "fail a detector whose U0 is below N")->type_name("N");
    p.add_option("--u0-max", raw.limits[1], "fail a detector whose U0 is above N")->type_name("N");
    p.add_option("--t-min", raw.limits[2], "fail a detector whose raw T1 or T2 is below N")->type_name("N");
    p.add_option("--t-max", raw.limits[3], "fail a detector whose raw T1 or T2 is above N")->type_name("N");
    p.add_option("--program-code", raw.limits[4], "fail a detector of another program code")->type_name("N");
    // Each read/write pair of a radio group excludes the other. Giving both, such as --read-u0
    // with --write-u0, is a CLI11 parse error that reaches the user as a one-line Usage_error.
    ra->excludes(wa);
    ru->excludes(wu);
    rr->excludes(wr);
}

// Builds the command tree on the root. A required positional makes a missing FILE, N or LIST a
// parse error. panel has its own --address, bound to raw.panel_address, so an --address written
// after panel is taken as the loop address rather than the dongle address.
Subcommands add_commands(CLI::App& app, Raw_arguments& raw, Invocation& inv)
{
    Subcommands s{};
    s.info = app.add_subcommand("info", "dongle present or not; the detector's identity");
    s.read = app.add_subcommand("read", "read the whole configuration, temperatures and dirt level");
    s.read->add_option("--save", raw.file, "write the decoded settings as a .cfg file")->type_name("FILE.cfg");
    s.read->add_flag("--ignore-temperature", inv.ignore_temperature, "skip the temperature plausibility check");
    s.write = app.add_subcommand("write", "write the settings of a .cfg file (read, merge, write, verify)");
    s.write->add_option("file", raw.file, "configuration file")->required()->type_name("FILE.cfg");
    s.write->add_flag("--dry-run", inv.dry_run, "read the detector and list what the write would change; write nothing");
    s.set_address = app.add_subcommand("set-address", "write the detector's primary address");
    s.set_address->add_option("address", raw.number, "new address 0..99")->required()->type_name("N");
    s.set_ur = app.add_subcommand("set-ur", "write UR (and URC)");
    s.set_ur->add_option("ur", raw.number, "new UR 11..900")->required()->type_name("N");
    s.cfg = app.add_subcommand("cfg", "configuration files, no device");
    auto* cfg = s.cfg;
    s.cfg_decode = cfg->add_subcommand("decode", "the record that a .cfg file encodes");
    s.cfg_decode->add_option("file", raw.file, "configuration file")->required()->type_name("FILE.cfg");
    s.monitor = app.add_subcommand("monitor", "watch the dongle and the detector; one line per change");
    s.monitor->add_option("--cycles", raw.cycles, "stop after N control cycles")->type_name("N");

    // Required on panel itself, so every panel command needs it. Its form is checked only at the
    // end of validate.
    s.panel = app.add_subcommand("panel", "detectors through a WEL36 panel's LNK36 module");
    s.panel->add_option("--password", inv.password, "the panel's configuration password")
        ->required()
        ->type_name("P");
    s.panel->add_option("--address", raw.panel_address, "loop address of the detector (read, write)")
        ->type_name("N");
    s.panel_scan = s.panel->add_subcommand("scan", "connect, log in, scan the loop, disconnect");
    s.panel_read = s.panel->add_subcommand("read", "read the detector at --address");
    s.panel_write = s.panel->add_subcommand("write", "write a .cfg file to the detector at --address");
    s.panel_write->add_option("file", raw.file, "configuration file")->required()->type_name("FILE.cfg");
    s.panel_write->add_flag("--dry-run", inv.dry_run, "list what the write would change; write nothing");
    s.panel_survey = s.panel->add_subcommand("survey", "read every detector of the loop (short reads), record each");
    s.panel_survey->add_flag("--full", inv.full, "read each detector's whole configuration instead");

    s.loop = app.add_subcommand("loop", "the TOV loop module on the dongle");
    auto* loop = s.loop;
    s.loop_present = loop->add_subcommand("read-present", "addresses present on the loop");
    s.loop_in_system = loop->add_subcommand("read-in-system", "the in-system address table");
    s.loop_write_in_system = loop->add_subcommand("write-in-system", "write the in-system address table");
    s.loop_write_in_system->add_option("list", raw.list, "addresses like 1,5,10-19 (\"\" for none)")
        ->required()
        ->type_name("LIST");
    s.loop_options = loop->add_subcommand("read-options", "the TOV39 option byte");
    s.loop_write_options = loop->add_subcommand("write-options", "write the TOV39 option byte");
    s.loop_write_options->add_option("options", raw.number, "option byte 0..255")->required()->type_name("N");

    s.production = app.add_subcommand("production", "the production cycle on detector after detector");
    add_production(*s.production, raw, inv.production);
    s.restore = app.add_subcommand("restore", "write a kept copy of a detector's memory back, verified");
    s.restore->add_option("file", raw.file, "a copy kept before a write")->required()->type_name("FILE.json");
    s.history = app.add_subcommand("history", "the visits kept in the detector history, oldest first");
    s.history->add_option("--detector", inv.detector, "only this detector (production identifier WID-D-T)")
        ->type_name("ID");
    s.history->add_flag("--csv", inv.csv, "CSV instead of the readable table");
    s.report = app.add_subcommand("report", "reports from the detector history");
    s.report_survey = s.report->add_subcommand("survey", "a loop survey: its detectors, dirt and changes");
    s.report_survey->add_option("--id", raw.report_id, "the survey's id (default: the latest)")->type_name("N");
    s.report_survey->add_option("--pdf", inv.pdf, "write the report as a PDF file")->type_name("FILE");
    s.report_survey->add_flag("--csv", inv.csv, "the report's rows as CSV");
    s.report_survey->add_option("--site", inv.site, "the site named in the report")->type_name("TEXT");
    s.report_production = s.report->add_subcommand("production", "a production run: its detectors and counts");
    s.report_production->add_option("--id", inv.report_run, "the run's identifier (default: the latest run)")
        ->type_name("RUN");
    s.report_production->add_option("--pdf", inv.pdf, "write the report as a PDF file")->type_name("FILE");
    s.report_production->add_flag("--csv", inv.csv, "the report's rows as CSV");
    return s;
}

// Every subcommand, nested ones too.
std::vector<CLI::App*> all_subcommands(CLI::App& app)
{
    // The filtered get_subcommands returns every registered subcommand, parsed or not, which is
    // needed because the loop in parse_command_line runs before any parse. Each app comes before
    // the ones it contains.
    std::vector<CLI::App*> found;
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
        found.push_back(sub);
        for (CLI::App* nested : all_subcommands(*sub))
            found.push_back(nested);
    }
    return found;
}

// Returns the first table entry whose app was parsed. panel is parsed together with panel scan,
// but groups are absent from this table, so a group is only tested when none of its commands was
// given. With no command at all, require_subcommand(0, 1) lets the parse pass and the error is
// raised here.
Command chosen_command(const Subcommands& s)
{
    const std::pair<CLI::App*, Command> table[] = {
        {s.info, Command::info},
        {s.read, Command::read},
        {s.write, Command::write},
        {s.set_address, Command::set_address},
        {s.set_ur, Command::set_ur},
        {s.cfg_decode, Command::cfg_decode},
        {s.monitor, Command::monitor},
        {s.panel_scan, Command::panel_scan},
        {s.panel_read, Command::panel_read},
        {s.panel_write, Command::panel_write},
        {s.loop_present, Command::loop_read_present},
        {s.loop_in_system, Command::loop_read_in_system},
        {s.loop_write_in_system, Command::loop_write_in_system},
        {s.loop_options, Command::loop_read_options},
        {s.loop_write_options, Command::loop_write_options},
        {s.production, Command::production},
        {s.restore, Command::restore},
        {s.history, Command::history},
        {s.panel_survey, Command::panel_survey},
        {s.report_survey, Command::report_survey},
        {s.report_production, Command::report_production},
    };
    for (const auto& [app, command] : table)
        if (app->parsed())
            return command;
    // A group without its command: name the choices.
    const std::pair<CLI::App*, const char*> groups[] = {
        {s.cfg, "cfg: which one? decode FILE.cfg"},
        {s.panel, "panel: which one? scan, survey, read, write FILE.cfg"},
        {s.report, "report: which one? survey, production"},
        {s.loop, "loop: which one? read-present, read-in-system, write-in-system LIST, read-options, "
                 "write-options N"},
    };
    // "kestrel loop" alone, for instance, stops here with the loop line naming its five commands.
    for (const auto& [app, text] : groups)
        if (app->parsed())
            throw Usage_error(text);
    throw Usage_error("no command given; one of info, read, write, set-address, set-ur, cfg, monitor, panel, "
                      "loop, production, restore, history, report (see --help)");
}

// The global options are converted first, so a bad --address or --cmpl is reported even when no
// command was given. The command's own texts are checked next and the panel password last.
void validate(const CLI::App& app, const Subcommands& s, const Raw_arguments& raw, Invocation& inv)
{
    auto& g = inv.global;
    g.scene_path = raw.scene;
    g.address = parse_dongle_address(raw.address);
    g.cmpl = parse_cmpl(raw.cmpl);
    // raw.cmpl defaults to "auto", so only this count tells an explicit --cmpl auto from an absent
    // option. Through fallthrough, a --cmpl written after the command still counts on the root.
    g.cmpl_given = app.count("--cmpl") > 0;
    if (g.virtual_time && !g.simulate)
        throw Usage_error("--virtual-time works only with --simulate (real devices take real time)");

    inv.command = chosen_command(s);
    inv.file = raw.file;
    switch (inv.command) {
    case Command::set_address:
        inv.number = parse_loop_address(raw.number, "set-address");
        break;
    case Command::set_ur:
        inv.number = parse_int(raw.number, 11, 900, "set-ur");
        break;
    case Command::loop_write_options:
        inv.number = parse_int(raw.number, 0, 255, "write-options");
        break;
    case Command::loop_write_in_system:
        inv.addresses = parse_address_list(raw.list);
        break;
    case Command::monitor:
        if (!raw.cycles.empty())
            inv.cycles = parse_int(raw.cycles, 1, 1000000000, "--cycles");
        break;
    // --address is not marked required in CLI11 because scan and survey share panel's option and
    // must not get it, so read and write check for it here.
    case Command::panel_read:
    case Command::panel_write:
        if (raw.panel_address.empty())
            throw Usage_error("panel " + std::string(inv.command == Command::panel_read ? "read" : "write")
                              + ": --address N is required");
        inv.panel_address = parse_loop_address(raw.panel_address, "panel --address");
        break;
    case Command::panel_scan:
    case Command::panel_survey:
        if (!raw.panel_address.empty())
            throw Usage_error(std::string(inv.command == Command::panel_scan ? "panel scan" : "panel survey")
                              + ": --address has no meaning here");
        break;
    case Command::report_survey:
    case Command::report_production:
        // raw.report_id is bound only on report survey, so for report production this test is
        // always false.
        if (!raw.report_id.empty())
            inv.report_id = parse_int(raw.report_id, 1, 2000000000, "report --id");
        if (inv.global.json && inv.csv)
            throw Usage_error("report: --json and --csv exclude each other");
        // The PDF path is checked during validation, before the command runs.
        if (!inv.pdf.empty())
            check_writable(inv.pdf, "report --pdf");
        break;
    case Command::history:
        if (inv.global.json && inv.csv)
            throw Usage_error("history: --json and --csv exclude each other");
        if (!inv.detector.empty() && !valid_detector_id(inv.detector))
            throw Usage_error("history --detector: " + inv.detector
                              + " is not a production identifier WWWW-DDDD-TTTT (hexadecimal)");
        // Upper-case hexadecimal passed the check above and is passed on in lower case:
        // 1234-5A2C-0C1E becomes 1234-5a2c-0c1e.
        for (char& c : inv.detector)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        break;
    case Command::production: {
        auto& p = inv.production;
        if (!raw.write_address.empty())
            p.write_address = parse_loop_address(raw.write_address, "--write-address");
        if (!raw.write_ur.empty())
            p.write_ur = parse_int(raw.write_ur, 11, 900, "--write-ur");
        if (!raw.count.empty())
            p.count = parse_int(raw.count, 1, 1000000000, "--count");
        // This test must come first, because the one after it dereferences write_address. Since
        // the first detector already gets N + 1, an N of krv58::address_max or more is refused
        // before anything runs.
        if (p.auto_increment && !p.write_address)
            throw Usage_error("--auto-increment needs --write-address N");
        // The first detector already gets N + 1.
        if (p.auto_increment && *p.write_address >= krv58::address_max)
            throw Usage_error("--auto-increment: the first detector gets --write-address + 1, past the last loop "
                              "address (" + std::to_string(krv58::address_max) + ")");
        // A write waits for the configuration read; without it the line would wait for ever.
        if ((p.write_address || !p.write_config.empty()) && !p.read_config)
            throw Usage_error("--write-address and --write-config need --read-config");
        // Pointers let one loop fill all five optionals. Index 4, the program code, takes 1..255
        // and the others 0..65535: --t-min 300 sets t_min to 300, while --program-code 0 is
        // refused.
        std::array<std::optional<int>*, 5> limits{&p.u0_min, &p.u0_max, &p.t_min, &p.t_max, &p.program_code};
        constexpr std::array<const char*, 5> names{"--u0-min", "--u0-max", "--t-min", "--t-max", "--program-code"};
        for (std::size_t i = 0; i < limits.size(); ++i)
            if (!raw.limits[i].empty())
                *limits[i] = parse_int(raw.limits[i], i == 4 ? 1 : 0, i == 4 ? 255 : 65535, names[i]);
        // An empty range would fail every detector of the shift.
        if (p.u0_min && p.u0_max && *p.u0_min > *p.u0_max)
            throw Usage_error("--u0-min: " + std::to_string(*p.u0_min) + " is above --u0-max "
                              + std::to_string(*p.u0_max));
        // Equal bounds pass; --t-min 500 with --t-max 400 is refused, just as the same U0 pair is
        // above.
        if (p.t_min && p.t_max && *p.t_min > *p.t_max)
            throw Usage_error("--t-min: " + std::to_string(*p.t_min) + " is above --t-max " + std::to_string(*p.t_max));
        break;
    }
    default:
        break;
    }
    // Checked after the switch, so a command's own error is reported first. The password needs 1
    // to 4 characters of 0..9: "0042" passes, while "12345" and "12a" fail.
    if (inv.command == Command::panel_scan || inv.command == Command::panel_read
        || inv.command == Command::panel_write || inv.command == Command::panel_survey) {
        const bool digits = inv.password.find_first_not_of("0123456789") == std::string::npos;
        if (inv.password.empty() || inv.password.size() > 4 || !digits)
            throw Usage_error("panel --password: the configuration password is 1 to 4 decimal digits");
    }
}

} // namespace

Parse_outcome parse_command_line(int argc, const char* const* argv)
{
    CLI::App app{"kestrel: reads, writes and checks KRV58 fire detectors", "kestrel"};
    // On Windows CLI11 would take "/tmp" as an option; paths are paths on every system.
    app.allow_windows_style_options(false);
    // The options write into raw and inv by reference, so both must live through parse and
    // validate. inv is then returned by value.
    Raw_arguments raw;
    Invocation inv;
    add_global_options(app, raw, inv);
    const Subcommands s = add_commands(app, raw, inv);
    // Zero commands are let through so that chosen_command can report the program's own message.
    app.require_subcommand(0, 1);
    app.footer(help_footer());
    // Scripts put the global options after the command as often as before it; every
    // command's help lists them.
    for (CLI::App* sub : all_subcommands(app)) {
        // fallthrough hands an option the subcommand does not know to its parent, so global
        // options work after the command. Each subcommand's footer is its inherited option list
        // rather than the root footer.
        sub->fallthrough();
        sub->footer(inherited_options_help(*sub));
    }

    // In CLI11, CallForHelp and CallForAllHelp derive from ParseError. They must therefore be
    // caught before it, or a help request would become a usage error.
    try {
        std::vector<std::string> args = with_scene_option(argc, argv);
        std::reverse(args.begin(), args.end()); // CLI11 takes them last to first
        app.parse(args);
    } catch (const CLI::CallForHelp&) {
        // Help ends the run without an Invocation, and --help-all gives the same text as --help.
        return Parse_outcome{std::nullopt, help_text_of(app)};
    } catch (const CLI::CallForAllHelp&) {
        return Parse_outcome{std::nullopt, help_text_of(app)};
    } catch (const CLI::ParseError& e) {
        // Every other CLI11 rejection, such as an excluded pair or a missing required value,
        // becomes a one-line Usage_error.
        throw Usage_error(one_line(e.what()));
    }
    // validate may still throw Usage_error; an empty help text marks an outcome that carries a
    // command.
    validate(app, s, raw, inv);
    return Parse_outcome{inv, {}};
}

} // namespace kw::cli
