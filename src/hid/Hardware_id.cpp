#include "hid/Hardware_id.hpp"

#include <cstdio>

namespace kw {

std::string make_hardware_id(std::uint16_t vendor_id, std::uint16_t product_id, std::uint16_t release)
{
    char text[40];
    std::snprintf(text, sizeof text, "HID\\VID_%04X&PID_%04X&REV_%04X", unsigned(vendor_id),
                  unsigned(product_id), unsigned(release));
    return text;
}

} // namespace kw
