#pragma once
#include "hid/HID_platform.hpp"
#include "platform/Clock.hpp"
#include "sim/Sim_device.hpp"

#include <memory>
#include <string>
#include <vector>

namespace kw {

// The HID platform of the simulator: hosts simulated devices in a stable
// enumeration order (the order they were added). Each opened handle gets its
// own input queue, as with hidraw, capped at max_queued_reports (newer reports
// are dropped while it is full). Reads never block: pending until the head
// report's time has come on the clock, error once the device is gone.
// Thread-safe; handles and sessions may outlive the platform object.
class Sim_platform final : public HID_platform {
public:
    static constexpr std::size_t max_queued_reports = 64;

    explicit Sim_platform(Clock& clock);
    ~Sim_platform() override;

    // Returns the device's path ("sim:0", "sim:1", ...).
    std::string add_device(std::shared_ptr<Sim_device> device);
    std::vector<std::shared_ptr<Sim_device>> devices() const;
    std::shared_ptr<Sim_device> device(const std::string& path) const;

    std::unique_ptr<HID_session> open_session() override;

    std::size_t open_handle_count() const;
    Clock& clock() const;

    struct State; // shared with sessions and handles

private:
    std::shared_ptr<State> state_;
};

} // namespace kw
