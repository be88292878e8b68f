/*
 * On POSIX systems the real HID platform is hidapi, loaded under its default library name.
 */
#include "hid/System_hid_platform.hpp"

#include "hid/Hidapi_platform.hpp"

namespace kw {

std::unique_ptr<HID_platform> make_system_hid_platform(Console& console)
{
    return std::make_unique<Hidapi_platform>(console);
}

} // namespace kw
