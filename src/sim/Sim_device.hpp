#pragma once
#include "hid/HID_platform.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kw {

// The 64 payload bytes of one report (the report number is not part of it).
using Sim_payload = std::array<std::uint8_t, hid_payload_size>;

// One input report a device sends, readable from ready_us on the clock.
struct Sim_input_report {
    std::int64_t ready_us = 0;
    Sim_payload payload{};
};

// What the USB descriptors of a device say.
struct Sim_device_identity {
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    std::uint16_t release = 0x0100;
    std::optional<std::string> manufacturer; // nullopt: the string query fails
    std::optional<std::string> product;
};

// Builds "HID\VID_ABCD&PID_BBBB&REV_0100" (upper-case hex, four digits each).
std::string sim_hardware_id(const Sim_device_identity& identity);

// A simulated HID device: its firmware is a function from one output report to
// the input reports it answers with, so the same model runs behind the simulated
// platform and behind an emulated hidraw node. Plug state and openability are
// kept here so every device gets them alike; all members are thread-safe.
class Sim_device {
public:
    virtual ~Sim_device() = default;

    virtual Sim_device_identity identity() const = 0;
    // Firmware entry point: one output report arrives at clock time now_us.
    virtual std::vector<Sim_input_report> handle_output(const Sim_payload& report, std::int64_t now_us) = 0;

    std::string hardware_id() const { return sim_hardware_id(identity()); }

    // Unplugged devices vanish from enumeration and fail transfers on handles
    // opened before; plugging in again starts a new generation, so old handles stay dead.
    bool present() const { return present_.load(); }
    void set_present(bool present);
    std::uint64_t plug_generation() const { return generation_.load(); }

    // A device that refuses open() (permissions): the error text says why.
    bool openable() const;
    std::string open_error() const;
    void set_open_error(std::string error); // empty: openable again

private:
    std::atomic<bool> present_{true};
    std::atomic<std::uint64_t> generation_{0};
    mutable std::mutex mutex_;
    std::string open_error_;
};

} // namespace kw
