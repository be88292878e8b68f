#pragma once
#include "hid/Win32_hid_calls.hpp"

#include <memory>

namespace kw {

class Console;

// The real table: loads setupapi.dll and hid.dll (console lines "Dynamic DLL load,
// setupapi.dll...OK" and the like) and releases them with the last user.
std::shared_ptr<Win32_hid_calls> make_win32_hid_calls(Console& console);

} // namespace kw
