#pragma once
#include <optional>
#include <string>
#include <vector>

namespace kw::cli {

// The options that hold for every command.
struct Global_options {
    bool simulate = false;
    std::string scene_path;  // empty: the built-in default scene
    int address = 255;       // dongle road: 0..99, or 255 for the universal address
    int cmpl = -1;           // 1..31, or -1 for automatic
    bool cmpl_given = false; // an explicit --cmpl wins over a .cfg file's CMPL lines
    bool ignore_crc = false;
    bool json = false;
    std::string debug_log;
    bool virtual_time = false;
    std::string history_path; // empty: history.sqlite in the user's data folder
};

enum class Command {
    info,
    read,
    write,
    set_address,
    set_ur,
    cfg_decode,
    monitor,
    panel_scan,
    panel_read,
    panel_write,
    loop_read_present,
    loop_read_in_system,
    loop_write_in_system,
    loop_read_options,
    loop_write_options,
    production,
    restore,
    history,
    panel_survey,
    report_survey,
    report_production,
};

// The production steps as the production window offers them; the radio groups
// (address, U0, UR) allow one choice each.
struct Production_options {
    bool read_address = false;
    std::optional<int> write_address;
    bool auto_increment = false;
    bool read_u0 = false;
    bool write_u0 = false;
    bool read_ur = false;
    std::optional<int> write_ur;
    bool read_u0_flash = false;
    bool read_t = false;
    bool read_config = false;
    std::string write_config; // .cfg file, empty when not requested
    std::optional<int> count;
    std::string log_path;
    std::string station;        // empty: the host's name
    std::string operator_name;
    // The plan's limits (raw units) and the program code to check; none: not judged.
    std::optional<int> u0_min, u0_max, t_min, t_max, program_code;

    bool any_step() const
    {
        return read_address || write_address || read_u0 || write_u0 || read_ur || write_ur || read_u0_flash
            || read_t || read_config || !write_config.empty();
    }
};

// One parsed command line: what to do and with which arguments.
struct Invocation {
    Global_options global;
    Command command = Command::info;
    std::string file;            // read --save, write, cfg decode, panel write, restore
    int number = 0;              // set-address, set-ur, loop write-options
    std::vector<int> addresses;  // loop write-in-system
    std::string password;        // panel
    int panel_address = -1;      // panel read/write
    bool ignore_temperature = false;
    std::optional<long> cycles;  // monitor; none: until interrupted
    Production_options production;
    bool dry_run = false;        // write, panel write: list the changes, write nothing
    bool full = false;           // panel survey: whole configurations
    std::string detector;        // history --detector
    bool csv = false;            // history, report
    std::optional<long> report_id; // report: the survey's id; none for the latest
    std::string report_run;      // report production --id: the run; "" for the latest
    std::string pdf;             // report --pdf FILE
    std::string site;            // report --site TEXT
};

} // namespace kw::cli
