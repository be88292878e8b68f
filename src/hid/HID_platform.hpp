#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kw {

// Sizes of the reports every device of the system exchanges.
inline constexpr std::size_t hid_payload_size = 64;
inline constexpr std::size_t hid_report_size = hid_payload_size + 1; // report number 0 in front

// One present HID interface, as the enumeration sees it.
struct HID_device_info {
    std::string path;        // what open() takes
    std::string hardware_id; // "HID\VID_ABCD&PID_BBBB&REV_0100": upper-case hex, four digits each
    std::string manufacturer;
    std::string product;
};

enum class HID_read_result {
    data,    // one report was read
    pending, // nothing has arrived yet
    error    // the device failed or is gone
};

// One opened handle on a device. Closing is destruction.
class HID_handle {
public:
    virtual ~HID_handle() = default;
    // Writes one report: report[0] is the report number (always 0 here), then 64 payload bytes.
    virtual bool write(const std::uint8_t* report, std::size_t length) = 0;
    // Never blocks. On data, the 64 payload bytes (report number dropped) are copied to dest.
    virtual HID_read_result read(std::uint8_t* dest, std::size_t length) = 0;
    // The device's strings; nullopt when the query fails.
    virtual std::optional<std::string> manufacturer_string() = 0;
    virtual std::optional<std::string> product_string() = 0;
};

// A loaded instance of the platform's HID library. Creating one loads the library
// (and, for the real binding, writes the loader's console lines); destroying it
// releases the library.
class HID_session {
public:
    virtual ~HID_session() = default;
    virtual bool loaded() const = 0;
    // Present HID interfaces in enumeration order; empty when the library is missing.
    virtual std::vector<HID_device_info> enumerate() = 0;
    // nullptr when the device cannot be opened; error then says why (system error text).
    virtual std::unique_ptr<HID_handle> open(const std::string& path, std::string& error) = 0;
};

// The platform: the real hidapi binding, or the simulator.
class HID_platform {
public:
    virtual ~HID_platform() = default;
    virtual std::unique_ptr<HID_session> open_session() = 0;
};

} // namespace kw
