#pragma once
#include "hid/HID_platform.hpp"

#include <memory>

namespace kw {

class Console;

// The real devices' HID platform of the system built for: hidapi (hidraw) on Linux,
// hid.dll and setupapi.dll on Windows, each loaded at run time. The console takes the
// loaders' lines and must outlive the platform's sessions.
std::unique_ptr<HID_platform> make_system_hid_platform(Console& console);

} // namespace kw
