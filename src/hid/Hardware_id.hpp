#pragma once
#include <cstdint>
#include <string>

namespace kw {

// The hardware identifier text the device search matches against, in the form
// HID\VID_ABCD&PID_BBBB&REV_0100 (upper-case hexadecimal, four digits each).
std::string make_hardware_id(std::uint16_t vendor_id, std::uint16_t product_id, std::uint16_t release);

} // namespace kw
