#pragma once
#include "hid/HID_platform.hpp"
#include "memory/MSP430_bootloader_WEL.hpp"
#include "platform/Clock.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kw {

// The panel road's connect and disconnect sequences: the LNK36 module opened, the
// login, the loop scan and the scan lock; on disconnect the line reset, repowered and
// the panel's scanning restarted. The panel window and kestrel both run them; each
// step is one log line, and no device failure throws.
class Panel_connection {
public:
    struct Hooks {
        std::function<void(const std::string& line)> log; // every log line, in order
        // Before the wait for the scan result: pending events may run (a window's).
        std::function<void()> let_events_run;
        // Each second of the repower wait; a plain sleep on the clock when empty.
        std::function<void(std::uint32_t ms)> wait;
    };

    static constexpr std::uint8_t scan_argument = 0;
    static constexpr std::uint8_t scan_lock_argument = 250;
    static constexpr std::uint8_t line_off = 0;
    static constexpr std::uint8_t line_default = 250;
    static constexpr std::uint32_t scan_wait_ms = 1000;
    static constexpr int reset_seconds = 10;
    static constexpr std::uint32_t second_ms = 1000;

    // Selects the panel's protocol version. debug_view (not owned, may be null) is
    // handed to each connection's accessor, which keeps it but writes nothing to it.
    Panel_connection(HID_platform& platform, Clock& clock, Context& context, Protocol_debug_view* debug_view,
                     Hooks hooks);
    ~Panel_connection();
    Panel_connection(const Panel_connection&) = delete;
    Panel_connection& operator=(const Panel_connection&) = delete;

    // Drops any earlier connection without a reset, then opens the module, logs in,
    // scans the loop and locks the panel's scanning. True when the scan result was
    // read (the connection is ready). failure() then or otherwise holds the log line
    // that tells what went wrong.
    bool connect(const std::string& password);
    bool connected() const { return connected_; }
    bool locked() const { return locked_; }
    // Whether a disconnect has anything to end: a ready connection, or a locked panel
    // whose scan result could not be read (which the panel must not be left in).
    bool has_connection() const { return accessor_ != nullptr; }
    const std::vector<int>& addresses() const { return addresses_; }
    // What went wrong in the last connect or disconnect: the log line of the step that
    // failed ("Błąd podczas komunikacji z LNK36" when the module did not open again
    // for the disconnect, which logs nothing of its own). Empty after a disconnect
    // that restarted the panel's scanning.
    const std::string& failure() const { return failure_; }

    // Reads and writes go to this loop address from now on.
    void select(int address);
    MSP430_bootloader_WEL* accessor() { return accessor_.get(); }

    enum class Ending {
        nothing,        // no connection to end
        no_protocol,    // the accessor has no module link; the connection stays
        ended,          // the connection is gone, the panel's scanning was not restarted
        scan_restarted, // the connection is gone and the panel scans its loop again
    };
    // Resets the line, powers it again and restarts the panel's scanning; about ten
    // seconds. Anything but scan_restarted (or nothing) leaves the panel's loop
    // unpowered or its scanning locked: failure() tells which step failed.
    Ending disconnect();

private:
    void log(const std::string& line) { hooks_.log(line); }
    bool fail(const std::string& line);
    void identify_module(USB_protocol& protocol);
    void read_scan(USB_protocol& protocol);
    void lock_scan(USB_protocol& protocol);
    bool reset_line(USB_protocol& protocol);
    bool restart_scan(USB_protocol& protocol);

    HID_platform& platform_;
    Clock& clock_;
    Context& context_;
    Protocol_debug_view* debug_view_;
    Hooks hooks_;
    std::unique_ptr<MSP430_bootloader_WEL> accessor_;
    bool connected_ = false;
    bool locked_ = false;
    std::vector<int> addresses_;
    std::string failure_;
};

} // namespace kw
