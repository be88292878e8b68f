#include "cli/Cli_help.hpp"

#include <CLI/CLI.hpp>

namespace kw::cli {

std::string help_footer()
{
    return R"(
Exit status: 0 success; 1 the device or operation failed (the system's Polish message on
standard error, or in the JSON as "error"); 2 wrong usage or an unreadable file (nothing is
sent to a detector then).

--json answers (one document on standard output; on failure {"ok": false, "error": "..."}):
  info            {"ok": true, "dongle": true, "detector": {"info": a, "value": b, "code": "0x...."}}
                  ("detector": null when none answers; "dongle": false when there is no dongle)
  read            {"ok": true, "config": {F3 .. URC}, "crc": {"stored": {B,C,D}, "computed": {B,C,D}},
                   "settings": {control: value}, "temperatures": {"T1", "T2", "ok"}, "dirt_percent"}
  write, set-address
                  {"ok": true, "config": {the SEG_C fields as verified by the read-back}}
  set-ur          {"ok": true, "config": {"UR": .., "URC": ..}} as read back
  cfg decode      {"ok": true, "config": {F3 .. ST}, "settings": {control: value}}
  monitor         {"ok": true, "cycles": n, "events": [{"time_ms", "dongle", "detector", "code", ..}]}
  panel scan      {"ok": true, "addresses": [..], "log": [the panel window's log lines]}
  panel read/write  as read/write, plus "addresses" and "log"
  loop read-present, read-in-system   {"ok": true, "addresses": [..]}
  loop write-in-system                {"ok": true, "addresses": [..]}
  loop read-options, write-options    {"ok": true, "options": N, "bits": {..}}
  production      {"ok": true, "detectors": [one record per finished detector]}

Examples:
  kestrel --simulate --virtual-time info
  kestrel --simulate read --save detector.cfg
  kestrel --simulate --json write detector.cfg
  kestrel --simulate --virtual-time panel --password 1234 scan
  kestrel --simulate loop write-in-system 1,5,10-19
  kestrel --simulate --virtual-time production --read-config --write-address 1 --auto-increment --count 3
)";
}

std::string help_text_of(const CLI::App& app)
{
    return app.help();
}

std::string one_line(const std::string& message)
{
    std::string line;
    for (char c : message) {
        if (c == '\n' || c == '\r') {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

} // namespace kw::cli
