#pragma once
#include "cli/Cli_options.hpp"
#include "cli/Output.hpp"
#include "config/Detector_session.hpp"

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

// Runs once the exchange with the detector is over, before the answer goes out;
// its fields join the JSON answer (the panel road disconnects and adds its log).
using Flow_finish = std::function<Json()>;

// The main window's read after the road is open: identity, configuration,
// temperatures, dirt level; --save writes the decoded settings.
int read_flow(Detector_session& session, const Invocation& inv, Output& out, const Flow_finish& finish = {});

// The copy of the detector's memory kept before the last write: {"image": path}, or
// nothing when none was kept; and the readable row naming it.
Json kept_copy_json(Detector_session& session);
Rows kept_copy_rows(Detector_session& session);

// The main window's write from the advanced page: identity, configuration read,
// the values merged and written with verification.
int write_flow(Detector_session& session, const KRV58_flash_config& values, Output& out,
               const Flow_finish& finish = {});

} // namespace kw::cli
