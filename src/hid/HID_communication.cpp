#include "hid/HID_communication.hpp"

#include "platform/Console.hpp"
#include "platform/Debug_log.hpp"

namespace kw {

HID_communication::HID_communication(Hid_platform& platform, Clock& clock)
    : platform_(platform), clock_(clock)
{
    console_write("\nCreating HID devices...");
    Debug_log::write("HID: Creating HID devices...");
    device_ = std::make_unique<HID_device>(platform_, clock_);
}

HID_communication::~HID_communication()
{
    console_write("\nDeleting HID devices...");
    Debug_log::write("HID: Deleting HID devices...");
    device_.reset();
    Debug_log::write("HID: Deleting HID finished!");
}

bool HID_communication::connect(std::string name)
{
    const bool a = name == dongle_device::a_name;
    const std::string letter = a ? "A" : "B";
    if (!a) {
        console_write("\nConnecting to device B...");
        Debug_log::write("HID: Connecting to device B...");
    }
    connected_ = device_->search(a ? dongle_device::a_identifier : dongle_device::b_identifier, true);
    if (connected_) {
        console_write("\nConnecting to device " + letter + "...OK");
        Debug_log::write("HID: Connecting to device " + letter + "...OK");
        return true;
    }
    console_write("\nError! Recreating device " + letter + "...");
    Debug_log::write("HID: Error! Recreating device " + letter + "...");
    device_.reset();
    device_ = std::make_unique<HID_device>(platform_, clock_);
    return false;
}

} // namespace kw
