/*
 * Formats a device's hardware id from its descriptor numbers and keeps the plug state and open
 * error common to all simulated devices: atomics for plug state, a mutex for the error text.
 */
#include "sim/Sim_device.hpp"

#include <cstdio>

namespace kw {

std::string sim_hardware_id(const Sim_device_identity& identity)
{
    char text[48];
    std::snprintf(text, sizeof text, "HID\\VID_%04X&PID_%04X&REV_%04X", unsigned(identity.vendor_id),
                  unsigned(identity.product_id), unsigned(identity.release));
    return text;
}

void Sim_device::set_present(bool present)
{
    // exchange reads and writes in one step, so only a real change bumps the generation: calling
    // set_present(false) twice bumps it once, and an unplug followed by a replug bumps it twice.
    const bool was = present_.exchange(present);
    if (was != present)
        ++generation_;
}

bool Sim_device::openable() const
{
    std::lock_guard lock(mutex_);
    return open_error_.empty();
}

std::string Sim_device::open_error() const
{
    std::lock_guard lock(mutex_);
    return open_error_;
}

void Sim_device::set_open_error(std::string error)
{
    std::lock_guard lock(mutex_);
    open_error_ = std::move(error);
}

} // namespace kw
