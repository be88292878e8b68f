#pragma once
#include "hid/Hid_platform.hpp"
#include "memory/MSP430_bootloader_WEL.hpp"
#include "platform/Clock.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kw::cli {

// The panel window's connect and disconnect sequences without the window: the same
// panel operations, waits and log lines, one connection at a time.
class Panel_session {
public:
    using Log = std::function<void(const std::string& line)>;

    static constexpr std::uint8_t scan_argument = 0;
    static constexpr std::uint8_t scan_lock_argument = 250;
    static constexpr std::uint8_t line_off = 0;
    static constexpr std::uint8_t line_default = 250;
    static constexpr std::uint32_t scan_wait_ms = 1000;
    static constexpr int reset_seconds = 10;
    static constexpr std::uint32_t second_ms = 1000;

    Panel_session(Hid_platform& platform, Clock& clock, Log log);
    ~Panel_session();
    Panel_session(const Panel_session&) = delete;
    Panel_session& operator=(const Panel_session&) = delete;

    // Opens the module, logs in, scans the loop and locks the panel's scanning.
    // True when the scan result was read (the connection is ready). failure() then
    // or otherwise holds the log line that tells what went wrong.
    bool connect(const std::string& password);
    bool connected() const { return connected_; }
    bool locked() const { return locked_; }
    // Whether a disconnect has anything to end: a ready connection, or a locked panel
    // whose scan result could not be read (which the panel must not be left in).
    bool has_connection() const { return accessor_ != nullptr; }
    const std::vector<int>& addresses() const { return addresses_; }
    const std::string& failure() const { return failure_; }

    // Reads and writes go to this loop address from now on.
    void select(int address);
    MSP430_bootloader_WEL* accessor() { return accessor_.get(); }

    // Resets the line, powers it again and restarts the panel's scanning; about ten
    // seconds. Nothing happens without a connection.
    void disconnect();

private:
    void log(const std::string& line) { log_(line); }
    bool fail(const std::string& line);
    void identify_module(USB_protocol& protocol);
    void read_scan(USB_protocol& protocol);
    void lock_scan(USB_protocol& protocol);
    bool reset_line(USB_protocol& protocol);

    Hid_platform& platform_;
    Clock& clock_;
    Log log_;
    std::unique_ptr<Protocol_debug_view> debug_view_;
    std::unique_ptr<MSP430_bootloader_WEL> accessor_;
    bool connected_ = false;
    bool locked_ = false;
    std::vector<int> addresses_;
    std::string failure_;
};

} // namespace kw::cli
