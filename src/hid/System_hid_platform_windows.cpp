/*
 * On Windows the platform gets a factory that creates the Win32 call bindings; the lambda captures
 * the console by reference, so the console must outlive the platform.
 */
#include "hid/System_hid_platform.hpp"

#include "hid/Win32_hid_calls_windows.hpp"
#include "hid/Win32_hid_platform.hpp"

namespace kw {

std::unique_ptr<HID_platform> make_system_hid_platform(Console& console)
{
    return std::make_unique<Win32_hid_platform>([&console] { return make_win32_hid_calls(console); });
}

} // namespace kw
