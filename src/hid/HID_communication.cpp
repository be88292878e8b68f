/*
 * Owns one HID_device and connects it to the dongle's device A or B, reporting each stage to both
 * the console and the log. A failed connect discards the device and builds a new one, which opens
 * a fresh platform session.
 */
#include "hid/HID_communication.hpp"


namespace kw {

HID_communication::HID_communication(HID_platform& platform, Clock& clock, Context& context)
    : platform_(platform), clock_(clock), context_(context)
{
    context_.console().write("\nCreating HID devices...");
    context_.log().write("HID: Creating HID devices...");
    device_ = std::make_unique<HID_device>(platform_, clock_, context_);
}

HID_communication::~HID_communication()
{
    context_.console().write("\nDeleting HID devices...");
    context_.log().write("HID: Deleting HID devices...");
    device_.reset();
    context_.log().write("HID: Deleting HID finished!");
}

bool HID_communication::connect(std::string name)
{
    const bool a = name == dongle_device::a_name;
    const std::string letter = a ? "A" : "B";
    // Only device B gets a "Connecting" line before the search; both devices get the OK line.
    if (!a) {
        context_.console().write("\nConnecting to device B...");
        context_.log().write("HID: Connecting to device B...");
    }
    // Searches in non-blocking mode, so later receives poll until a clock deadline passes.
    connected_ = device_->search(a ? dongle_device::a_identifier : dongle_device::b_identifier, true);
    if (connected_) {
        context_.console().write("\nConnecting to device " + letter + "...OK");
        context_.log().write("HID: Connecting to device " + letter + "...OK");
        return true;
    }
    context_.console().write("\nError! Recreating device " + letter + "...");
    context_.log().write("HID: Error! Recreating device " + letter + "...");
    // Resetting first destroys the old device and closes its handles before the new session opens.
    device_.reset();
    device_ = std::make_unique<HID_device>(platform_, clock_, context_);
    return false;
}

} // namespace kw
