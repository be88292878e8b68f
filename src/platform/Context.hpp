#pragma once
#include "platform/Cmpl.hpp"
#include "platform/Console.hpp"
#include "platform/Debug_log.hpp"
#include "platform/Detector_flags.hpp"

#include <memory>
#include <ostream>

namespace kw {

// What the layers share for the whole run of one program: the dongle road's CMPL
// state, the detector flags of the control cycle, the console for the plain progress
// lines, the trace stream onto that console, and the debug log. The program (and
// kestrel) owns one and hands it to the layers; a test makes its own.
class Context {
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    Cmpl& cmpl() { return cmpl_; }
    Detector_flags& detector_flags() { return detector_flags_; }
    Console& console() { return console_; }
    // The UR write's plain lines: each flush hands what was written to the console.
    std::ostream& trace() { return *trace_; }
    Debug_log& log() { return log_; }

private:
    class Console_buffer;

    Cmpl cmpl_;
    Detector_flags detector_flags_;
    Console console_;
    Debug_log log_;
    std::unique_ptr<Console_buffer> trace_buffer_;
    std::unique_ptr<std::ostream> trace_;
};

} // namespace kw
