/*
 * Declares the command functions that the command line dispatches to; every one takes the parsed
 * Invocation and an Output and returns the exit status.
 */
#pragma once
#include "cli/Cli_options.hpp"

namespace kw::cli {

// Forward declarations are enough because the commands take these only by reference.
class Device_context;
class Output;

// Each command: validated arguments in, exit status out. Input files are read and
// checked before the first device exchange.
int command_info(const Invocation& inv, Device_context& devices, Output& out);
int command_read(const Invocation& inv, Device_context& devices, Output& out);
int command_write(const Invocation& inv, Device_context& devices, Output& out);
int command_set_address(const Invocation& inv, Device_context& devices, Output& out);
int command_set_ur(const Invocation& inv, Device_context& devices, Output& out);
// The one command with no Device_context: it works without touching any device.
int command_cfg_decode(const Invocation& inv, Output& out);
int command_monitor(const Invocation& inv, Device_context& devices, Output& out);
int command_panel(const Invocation& inv, Device_context& devices, Output& out);
int command_loop(const Invocation& inv, Device_context& devices, Output& out);
int command_production(const Invocation& inv, Device_context& devices, Output& out);
int command_restore(const Invocation& inv, Device_context& devices, Output& out);
int command_history(const Invocation& inv, Device_context& devices, Output& out);
// The two report commands use the Device_context only to reach the report history, not to exchange
// anything with a device.
int command_report(const Invocation& inv, Device_context& devices, Output& out);
int command_report_production(const Invocation& inv, Device_context& devices, Output& out);

} // namespace kw::cli
