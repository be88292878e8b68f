#pragma once
#include "cli/Cli_options.hpp"
#include "cli/Output.hpp"
#include "config/Config_changes.hpp"
#include "config/Detector_session.hpp"
#include "history/History_recorder.hpp"
#include "history/Visit_builder.hpp"

#include <functional>
#include <memory>

namespace kw {
class MSP430_bootloader;
}

namespace kw::cli {

class Device_context;

// The dongle road's memory access object for one command: the CMPL setting, and
// the detector address of --address.
std::unique_ptr<MSP430_bootloader> make_dongle_accessor(Device_context& devices, int cmpl);

// What ending the road gave: fields for the JSON answer (the panel road's log), and
// the text of a failure to end it (empty when it ended well).
struct Flow_end {
    Json fields = Json::object();
    std::string failure;
};

// Runs once the exchange with the detector is over, before the answer goes out (the
// panel road disconnects). A failure there fails the command whatever the exchange
// gave: the answer then carries both.
using Flow_finish = std::function<Flow_end()>;

// The command's failure after ending the road: the exchange's text (taken by value:
// ending the road may change where it came from), and the road's own failure on the
// next line when it had one.
int flow_failure(Output& out, std::string text, const Flow_finish& finish);

// The configuration to write, given the one just read from the detector.
using Settings_over_read = std::function<KRV58_flash_config(const KRV58_flash_config& read)>;

// Where a flow records its visit to the detector, and by which road.
struct Recording {
    History_recorder& history;
    Visit_road road;
};

// The main window's read after the road is open: identity, configuration,
// temperatures, dirt level; --save writes the decoded settings. A detector that
// answered is recorded, read or not.
int read_flow(Detector_session& session, const Invocation& inv, Output& out, const Recording& recording,
              const Flow_finish& finish = {});

// The copy of the detector's memory kept before the last write: {"image": path}, or
// nothing when none was kept; and the readable row naming it.
Json kept_copy_json(Detector_session& session);
Rows kept_copy_rows(Detector_session& session);

// The write of a .cfg file: identity, configuration read, the file's settings put
// over what was read, written with verification; the attempt is recorded. dry_run
// lists what the write would change and writes nothing.
int write_flow(Detector_session& session, const Settings_over_read& settings, Output& out,
               const Recording& recording, bool dry_run, const Flow_finish& finish = {});

// The changes as the JSON answer gives them: [{"control", "caption", "detector", "write"}].
Json changes_json(const std::vector<Config_change>& changes);

} // namespace kw::cli
