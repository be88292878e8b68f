#pragma once
#include "hid/HID_device.hpp"

#include <memory>
#include <string>

namespace kw {

// Identifiers of the dongle's two HID devices.
namespace dongle_device {
inline constexpr const char* a_name = "A";
inline constexpr const char* a_identifier = "VID_ABCD&PID_AAAA";
inline constexpr const char* b_identifier = "VID_ABCD&PID_BBBB";
} // namespace dongle_device

// The dongle connection: owns one HID link and connects it to device "A" or "B".
// Only the exact text "A" selects device "A"; any other name selects "B". After a
// failed connect the link is replaced by a fresh one, so the next connect starts
// with a newly loaded library.
class HID_communication {
public:
    HID_communication(HID_platform& platform, Clock& clock, Context& context);
    virtual ~HID_communication();
    HID_communication(const HID_communication&) = delete;
    HID_communication& operator=(const HID_communication&) = delete;

    bool connect(std::string name);
    bool is_connected() const { return connected_; }
    HID_device* device() const { return device_.get(); }

private:
    HID_platform& platform_;
    Clock& clock_;
    Context& context_;
    bool connected_ = false;
    std::unique_ptr<HID_device> device_;
};

} // namespace kw
