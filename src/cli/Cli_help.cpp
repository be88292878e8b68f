/*
 * Supplies the help texts of the kestrel command line and flattens CLI11's messages. help_footer
 * is the fixed text under the root's option list, inherited_options_help builds a subcommand's
 * list of options taken from the commands around it, help_text_of returns CLI11's rendered help,
 * and one_line turns a multi-line message into one line. The parser uses them while building the
 * app, when help is asked for and when CLI11 rejects a command line. None of them keeps state
 * between calls.
 */
#include "cli/Cli_help.hpp"

#include <CLI/CLI.hpp>

namespace kw::cli {

// Returns the same text on every call. The parser only sets it as the root's footer and never
// reads its content, so editing a sentence here changes only what --help shows.
std::string help_footer()
{
    // A raw string literal, so quotes and backslashes need no escaping. It opens with a newline so
    // the footer starts below the option list. A closing parenthesis directly followed by a double
    // quote would end the literal early, so that pair must not appear in the text.
    return R"(
The options above go before or after the command (kestrel read --json as well as
kestrel --json read); each command's --help lists them too.

Exit status: 0 success; 1 the device or operation failed (the system's Polish message on
standard error, or in the JSON as "error"); 2 wrong usage or an unreadable file (nothing is
sent to a detector then).

--json answers (one document on standard output; on failure {"ok": false, "error": "..."}):
  info            {"ok": true, "dongle": true, "detector": {"info": a, "value": b, "code": "0x...."}}
                  ("detector": null when none answers, "dongle": false without a dongle; exit 0)
  read            {"ok": true, "config": {F3 .. ST, F .. U0, URC}, "crc": {"stored": {B, C, D},
                   "computed": {B, C, D}}, "settings": {control: value}, "temperatures": {"T1", "T2",
                   "ok", "T1_raw", "T2_raw"}, "dirt_percent": n or null, "detector": {..}}
  write, set-address
                  {"ok": true, "config": {the SEG_C fields as verified by the read-back},
                   "image": "the copy kept before the write"}; write adds "changes" (as --dry-run)
  write --dry-run {"ok": true, "dry_run": true, "changes": [{"control": name, "caption": text,
                   "detector": value now, "write": value to write}]}   ([] when nothing changes)
                  (a read-back that differs is a failure, exit 1, also with --ignore-crc, which
                   is about reading only; a failed write names its copy in "error" and "image")
  set-ur          {"ok": true, "config": {"UR": .., "URC": ..}, "image": ".."} as read back
  restore         {"ok": true, "file": FILE, "segments": {"SEG_D": s, "SEG_C": s, "SEG_B": s},
                   "config": {as read after the restore}, "image": "the copy kept before it"}
                  (s: "restored", "unchanged", "unusable" (its CRC does not match), "absent")
  cfg decode      {"ok": true, "config": {F3 .. ST}, "settings": {control: value}}
  monitor         {"ok": true, "cycles": n, "interrupted": b, "events": [{"time_ms", "dongle_state",
                   "dongle", "detector_state", "detector", "code"}]}
  panel scan      {"ok": true, "addresses": [..], "log": [the panel window's log lines]}
  panel read/write  as read and write, plus "addresses" and "log"
  panel survey    {"ok": true, "survey": {"id", "started", "full", "stopped", "detectors"},
                   "visits": [a visit each, as history lists them], "addresses": [..], "log": [..]}
                  (exit 1 when a detector could not be read; the others are read all the same)
  history         {"ok": true, "history": FILE, "visits": [{"id", "time", "station", "road",
                   "loop_address", "kind", "ok", "error", "detector", "code", "WID", "STATUS", "D", "T",
                   "U0", "UR", "URC", "dust", "CRC_D", "CRC_C", "CRC_B", "dirt_percent", "T1", "T2",
                   "survey"}]}   (oldest first; unknown values null; --csv: the same columns)
  report survey   {"ok": true, "survey": {"id", "started", "finished", "station", "full", "stopped",
                   "detectors"}, "rows": [{"address", "detector", "code", "dirt_percent", "T1", "T2",
                   "ok", "result", "dirt_change"}], "pdf": FILE (with --pdf)}
                  (dirt_change: since that detector's previous visit with a dirt reading; --csv
                   gives the rows; without --id the latest survey)
  report production  {"ok": true, "run": {"id", "station", "operator", "version", "started",
                   "finished", "passed", "failed", "incomplete", "stopped", "total"}, "rows":
                   [{"sequence", "number", "address", "detector", "code", "result", "ok",
                   "message"}], "pdf": FILE (with --pdf)}   (sequence: the production log's, null
                   without a log; number: in the order of the run; --csv gives the rows as
                   sequence,number,address,detector,code,result,message; without --id RUN the
                   latest run)
  loop read-present, read-in-system, write-in-system   {"ok": true, "addresses": [..]}
  loop read-options, write-options   {"ok": true, "options": N, "bits": {control: set}}
  production      {"ok": b, "finished": n, "interrupted": b, "passed": n, "failed": n, "incomplete": n,
                   "total": n, "mean_ms": n, "last_ms": n, "station", "operator", "run", "version"
                   (as on the --log records), "detectors": [one record each, with
                   "result": "ok", "failed" (a write failed 3 times, or outside the limits),
                   "incomplete" (taken out early) or "stopped" (Ctrl-C)]}
                  exit status 1 when any detector was not finished ok

write reads the detector first and changes only the settings the .cfg file names (with those
their rules tie to them, such as the +10 mA alarm current a load choice ticks); every other
setting keeps the detector's own value. production --write-config writes every setting of its
file to each detector, so a file that does not name them all is refused (exit 2).
panel scan, read and write end by resetting the loop, powering it again and restarting the
panel's scanning; when a step of that fails, the command fails (exit 1) with that step's log
line in "error", also after a read or write that succeeded (whose answer is then given too).

Before every write to a detector (write, set-address, set-ur, panel write, production,
restore) the memory as read is kept in $XDG_DATA_HOME/kestrelwizard/images (by default
~/.local/share/kestrelwizard/images), one file per copy named by the detector's production
identifier (WID, STATUS) and the time, e.g. krv58-beef-0042-20240501T120000.123Z.json; when
the copy cannot be kept, nothing is written. restore FILE writes such a copy back: SEG_D and
SEG_B only where the detector holds something else, SEG_C through the verified write, then
reads the configuration and compares. A copy is one JSON object:
  {"format": "kestrelwizard-detector-image", "version": 1, "taken": "2024-05-01T12:00:00.123Z",
   "before": "write_config", "detector": {"info": 62, "value": 4660},
   "SEG_D": [32 words], "SEG_C": [32 words], "SEG_B": [32 words]}
each word 0..65535, or null where it was not read; a segment not read is left out.

Every read, write attempt (write, set-address, set-ur, restore, on either road), survey and
detector finished by production (kind "production", beside its --log record) is recorded in the detector history, an SQLite file: --history FILE, by default
$XDG_DATA_HOME/kestrelwizard/history.sqlite. A history that cannot be opened or written is
told once on standard error and the command goes on. A detector is named by its production
identifier WID-D-T in hexadecimal (history --detector 1234-5a2c-0c1e). panel survey reads,
after the loop scan, each detector's identity, production identifier, U0, URC (UR when URC is
900 or more), dust value and temperatures (about 4.5 s of panel waits each; --full reads the
whole configuration, about 18 s); Ctrl-C stops it between detectors, and it always ends with
the line reset.

write takes the CMPL setting of the .cfg file unless --cmpl is given. monitor and production
talk to the universal address. production without step options runs the production window's
defaults (read address, U0, UR, U0 flash, T and the configuration); --auto-increment gives each
new detector the previous address + 1, the first one too (so not from 99); when the last loop
address (99) is given and a further detector comes, the line stops (exit 1) before writing to it.
--write-address and --write-config need --read-config (exit 2): a write goes over what was
read. After the writes the configuration is read back, and the record holds what the detector
holds. A record that cannot be written to --log stops the line (exit 1; the records stay in
the answer). --u0-min above --u0-max, or --t-min above --t-max, is refused (exit 2).
Ctrl-C ends monitor and production after the current cycle. On --virtual-time, production
ends with exit status 1 when no further detector is finished within an hour of simulated time
(the scene's line has run out).

Examples:
  kestrel --simulate --virtual-time info
  kestrel --simulate read --save detector.cfg
  kestrel --simulate --json write detector.cfg
  kestrel --simulate --virtual-time panel --password 1234 scan
  kestrel --simulate --virtual-time panel --password 1234 survey
  kestrel --simulate --virtual-time write detector.cfg --dry-run
  kestrel history --detector 1234-5a2c-0c1e --csv
  kestrel report survey --pdf survey.pdf --site "Biurowiec A"
  kestrel report production --pdf production.pdf
  kestrel --simulate loop write-in-system 1,5,10-19
  kestrel --simulate --virtual-time production --read-config --write-address 1 --auto-increment --count 1
  kestrel restore ~/.local/share/kestrelwizard/images/krv58-beef-0042-20240501T120000.123Z.json
)";
}

// Walks from the command's parent up to the root, nearest first, and gives each ancestor with
// something to show its own section. For panel scan, that is the panel section (--password,
// --address) and then the global one. An option is listed only when its group is non-empty, which
// leaves out --simulate-scene (group ""). Each ancestor's own --help and --help-all flags are
// skipped. A command with nothing inherited gets an empty string.
std::string inherited_options_help(const CLI::App& command)
{
    // A default-constructed Formatter renders the lines, apart from whatever formatter the app
    // itself uses.
    const CLI::Formatter format;
    std::string text;
    for (const CLI::App* owner = command.get_parent(); owner; owner = owner->get_parent()) {
        const auto options = owner->get_options([owner](const CLI::Option* o) {
            return !o->get_group().empty() && o != owner->get_help_ptr() && o != owner->get_help_all_ptr();
        });
        // An ancestor whose options are all filtered out gets no heading at all.
        if (options.empty())
            continue;
        // A blank line separates sections but never precedes the first.
        if (!text.empty())
            text += '\n';
        // The root is recognised by having no parent and gets the global heading; any other
        // ancestor is named, as in "Options of panel".
        text += owner->get_parent() ? "Options of " + owner->get_name() + " (before or after the command):\n"
                                    : std::string("Global options (before or after the command):\n");
        // The false argument asks for the option's named form, not a positional layout.
        for (const CLI::Option* option : options)
            text += format.make_option(option, false);
    }
    return text;
}

// Returns whatever CLI11's App::help renders for the app passed, its footer included. The parser
// passes the root app whenever --help or --help-all stops the parse.
std::string help_text_of(const CLI::App& app)
{
    return app.help();
}

// Turns line breaks into single spaces and drops trailing spaces, keeping every other character,
// indentation included. Example: "Error\r\n  bad value\n" gives "Error", then one space for the
// CR, and nothing for the LF because the line already ends in a space. Then comes "  bad value",
// and the final space is trimmed, leaving "Error   bad value". A message of line breaks only
// returns an empty string.
std::string one_line(const std::string& message)
{
    std::string line;
    for (char c : message) {
        if (c == '\n' || c == '\r') {
            // A space is added only after a non-space character. So a leading break adds nothing,
            // and a CR LF pair or a run of blank lines collapses into one space.
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += c;
        }
    }
    // Only spaces are trimmed, whether they came from a final break or from the message itself; a
    // trailing tab stays.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

} // namespace kw::cli
