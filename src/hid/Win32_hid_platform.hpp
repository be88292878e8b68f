#pragma once
#include "hid/HID_platform.hpp"
#include "hid/Win32_hid_calls.hpp"

#include <functional>
#include <memory>

namespace kw {

// The native Windows HID road: SetupAPI enumeration of the present HID interfaces,
// CreateFileW, HidD_GetAttributes for the hardware identifier, and overlapped
// ReadFile/WriteFile of whole reports with one read pending per handle. Written over
// the Win32 call table, so it builds and is tested on every system.
class Win32_hid_platform final : public HID_platform {
public:
    // Makes the call table of one session (the real one loads the libraries); sessions
    // and their handles share it.
    using Calls_factory = std::function<std::shared_ptr<Win32_hid_calls>()>;
    explicit Win32_hid_platform(Calls_factory make_calls);
    std::unique_ptr<HID_session> open_session() override;

private:
    Calls_factory make_calls_;
};

namespace win32_hid {
// No machine has this many HID interfaces; a table that never ends is cut here.
inline constexpr std::uint32_t max_interfaces = 1024;
// How long a report may take to leave before the write is cancelled as failed.
inline constexpr std::uint32_t write_wait_ms = 1000;
} // namespace win32_hid

} // namespace kw
