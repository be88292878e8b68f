#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace kw {

// The Win32 calls the native Windows HID road makes, as one table: the real one
// (Win32_hid_calls_windows.cpp) forwards to setupapi.dll and hid.dll, loaded at run
// time, and to the kernel; tests put a fake in its place, so the road also runs on
// Linux. Handles are opaque; nullptr stands for INVALID_HANDLE_VALUE.
using Win32_handle = void*;

enum class Win32_io {
    done,    // the transfer completed; the byte count is set
    pending, // still on its way
    failed   // last_error() says why
};

struct Win32_hid_attributes {
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;
    std::uint16_t version = 0;
};

struct Win32_hid_caps {
    std::uint16_t input_report_length = 0;  // with the report-number byte
    std::uint16_t output_report_length = 0; // with the report-number byte
};

// The record of one overlapped transfer (OVERLAPPED and its event); it must outlive
// the transfer.
class Win32_overlapped {
public:
    virtual ~Win32_overlapped() = default;
};

// Win32 error codes the road tells apart.
namespace win32_error {
inline constexpr std::uint32_t no_more_items = 259;          // ERROR_NO_MORE_ITEMS
inline constexpr std::uint32_t device_not_connected = 1167;  // ERROR_DEVICE_NOT_CONNECTED
inline constexpr std::uint32_t operation_aborted = 995;      // ERROR_OPERATION_ABORTED
} // namespace win32_error

class Win32_hid_calls {
public:
    virtual ~Win32_hid_calls() = default;

    // setupapi.dll and hid.dll both loaded.
    virtual bool loaded() const = 0;
    virtual std::uint32_t last_error() = 0;                     // GetLastError
    virtual std::string error_text(std::uint32_t error) = 0;    // FormatMessageW, as UTF-8

    // SetupDiGetClassDevsW(GUID_DEVINTERFACE_HID, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE).
    virtual Win32_handle get_class_devs() = 0;
    // SetupDiEnumDeviceInterfaces at index, then SetupDiGetDeviceInterfaceDetailW (size,
    // then the record) for its device path. False at the end (ERROR_NO_MORE_ITEMS) or on failure.
    virtual bool interface_path(Win32_handle set, std::uint32_t index, std::wstring& path) = 0;
    virtual void destroy_device_info_list(Win32_handle set) = 0;

    // CreateFileW(path, GENERIC_READ | GENERIC_WRITE or no access at all (enough for the
    // HidD_ queries), FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_FLAG_OVERLAPPED).
    virtual Win32_handle create_file(const std::wstring& path, bool read_write) = 0;
    virtual void close_handle(Win32_handle handle) = 0;

    virtual bool get_attributes(Win32_handle device, Win32_hid_attributes& attributes) = 0; // HidD_GetAttributes
    // HidD_GetPreparsedData, HidP_GetCaps, HidD_FreePreparsedData.
    virtual bool get_caps(Win32_handle device, Win32_hid_caps& caps) = 0;
    virtual bool get_manufacturer_string(Win32_handle device, std::wstring& text) = 0;
    virtual bool get_product_string(Win32_handle device, std::wstring& text) = 0;

    virtual std::unique_ptr<Win32_overlapped> new_overlapped() = 0; // CreateEventW, manual reset
    // ReadFile / WriteFile with the record.
    virtual Win32_io read_file(Win32_handle device, std::uint8_t* buffer, std::uint32_t size,
                               Win32_overlapped& io, std::uint32_t& bytes) = 0;
    virtual Win32_io write_file(Win32_handle device, const std::uint8_t* data, std::uint32_t size,
                                Win32_overlapped& io, std::uint32_t& bytes) = 0;
    // Waits up to wait_ms for the record's event (0: only looks), then GetOverlappedResult.
    virtual Win32_io overlapped_result(Win32_handle device, Win32_overlapped& io, std::uint32_t wait_ms,
                                       std::uint32_t& bytes) = 0;
    // CancelIoEx on the record, then waits for the transfer to end, so its buffer is free.
    virtual void cancel_io(Win32_handle device, Win32_overlapped& io) = 0;
};

} // namespace kw
