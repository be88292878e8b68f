/*
 * Implements the Win32 HID call table against the real system. Functions from setupapi.dll and
 * hid.dll are fetched by name through Shared_library, while kernel calls (CreateFileW, ReadFile,
 * WriteFile, GetOverlappedResult, CancelIoEx) are made directly. Handles cross the table as opaque
 * pointers; handle_of and from_handle map INVALID_HANDLE_VALUE to and from nullptr. Every transfer
 * uses a Real_overlapped that owns a manual-reset event. read_file and write_file reset that event
 * before starting, and overlapped_result or cancel_io then finish the transfer. The file exposes
 * only make_win32_hid_calls.
 */
#include "hid/Win32_hid_calls_windows.hpp"

#include "hid/Shared_library.hpp"
#include "platform/Console.hpp"
#include "platform/Wide_text.hpp"

#include <vector>
#include <windows.h>
#include <setupapi.h>
// mingw-w64's HID headers declare their functions without C linkage.
extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}

namespace kw {

namespace {

// {4D1E55B2-F16F-11CF-88CB-001111000030}
constexpr GUID hid_interface_class = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
// HidP_GetCaps returns a status code rather than a BOOL, and get_caps counts only this exact value
// as success.
constexpr ULONG hidp_status_success = 0x00110000; // HIDP_STATUS_SUCCESS
// This sizes the buffer in query. One extra slot is added, and the byte length passed to the call
// leaves that slot out, so the zero-filled buffer always stays terminated.
constexpr ULONG longest_usb_string = 127;        // characters, with the terminator

// nullptr maps back to INVALID_HANDLE_VALUE, so a null table handle never reaches Win32 as a null
// HANDLE.
HANDLE handle_of(Win32_handle h)
{
    return h ? static_cast<HANDLE>(h) : INVALID_HANDLE_VALUE;
}

// This is the inverse of handle_of: a failed CreateFileW or SetupDiGetClassDevsW becomes nullptr,
// which is what the callers test for.
Win32_handle from_handle(HANDLE h)
{
    return h == INVALID_HANDLE_VALUE ? nullptr : static_cast<Win32_handle>(h);
}

// Owns one OVERLAPPED and its event. The event is created manual-reset and unsignalled and is
// closed with the record.
class Real_overlapped final : public Win32_overlapped {
public:
    Real_overlapped() { record.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~Real_overlapped() override
    {
        if (record.hEvent)
            CloseHandle(record.hEvent);
    }
    // Clears the status and offset fields between transfers so a reused record starts fresh, but
    // keeps the same event. ResetEvent stops a signal left by the last transfer from satisfying
    // the next wait.
    void reset()
    {
        const HANDLE event = record.hEvent;
        record = OVERLAPPED{};
        record.hEvent = event;
        ResetEvent(event);
    }
    OVERLAPPED record{};
};

// The static_cast is unchecked, so it relies on every record coming from this table's
// new_overlapped.
OVERLAPPED& record_of(Win32_overlapped& io)
{
    return static_cast<Real_overlapped&>(io).record;
}

// The two libraries are loaded with the table and looked up by name at every call,
// so a missing one makes the road find nothing instead of keeping the program from starting.
class Real_win32_hid_calls final : public Win32_hid_calls {
public:
    // Loads setupapi.dll and then hid.dll, writing a progress line and OK or Error for each. The
    // second line starts with a newline so each load gets its own console line.
    explicit Real_win32_hid_calls(Console& console)
        : console_(console), setup_(load(console, "Dynamic DLL load, ", "setupapi.dll")),
          hid_(load(console, "\nDynamic HID DLL load, ", "hid.dll"))
    {
    }
    // Only the unload line is written here; the libraries are released afterwards as setup_ and
    // hid_ are destroyed.
    ~Real_win32_hid_calls() override { console_.write("\nDynamic DLL unload"); }

    bool loaded() const override { return setup_->loaded() && hid_->loaded(); }
    std::uint32_t last_error() override { return GetLastError(); }

    // Asks the system to allocate the message text; if no text is found it falls back to "error
    // N".
    std::string error_text(std::uint32_t error) override
    {
        wchar_t* text = nullptr;
        const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                           FORMAT_MESSAGE_IGNORE_INSERTS,
                                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::wstring message = n ? std::wstring(text, n) : L"error " + std::to_wstring(error);
        if (text)
            LocalFree(text);
        // Trailing CR, LF and full stops are stripped, so a message ending ".\r\n" ends at its
        // last word and can be embedded in a sentence.
        while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
            message.pop_back();
        return utf8_from_wide(message);
    }

    // Returns nullptr both when the function is missing and when the set cannot be built, so
    // enumeration simply finds nothing.
    Win32_handle get_class_devs() override
    {
        auto* f = setup_->function<decltype(SetupDiGetClassDevsW)>("SetupDiGetClassDevsW");
        return f ? from_handle(f(&hid_interface_class, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE))
                 : nullptr;
    }

    bool interface_path(Win32_handle set, std::uint32_t index, std::wstring& path) override
    {
        auto* next = setup_->function<decltype(SetupDiEnumDeviceInterfaces)>("SetupDiEnumDeviceInterfaces");
        auto* detail =
            setup_->function<decltype(SetupDiGetDeviceInterfaceDetailW)>("SetupDiGetDeviceInterfaceDetailW");
        if (!next || !detail)
            return false;
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        // The end of the list and any other failure both return false here, and the caller stops
        // enumerating in either case.
        if (!next(set, nullptr, &hid_interface_class, index, &data))
            return false;
        DWORD size = 0;
        // This first call only asks for the needed size; it fails by design and fills in size.
        detail(set, &data, nullptr, 0, &size, nullptr);
        // If the size query reported too little, at least the fixed part of the record is
        // allocated so cbSize can be written.
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
            size = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        // The size is rounded up to whole 8-byte units, for example 90 bytes gives 12 units (96
        // bytes), and the vector's storage suits the record's alignment.
        std::vector<std::uint64_t> room((size + 7) / 8); // aligned for the record
        auto* record = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(room.data());
        // cbSize is the fixed struct size, not the buffer size, because SetupAPI checks it that
        // way.
        record->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        // Clearing path first means a failed detail call leaves it empty, and create_file then
        // rejects the empty path.
        path.clear();
        if (detail(set, &data, record, size, nullptr, nullptr))
            path = record->DevicePath;
        return true; // an interface without a path is skipped by its empty path
    }

    void destroy_device_info_list(Win32_handle set) override
    {
        if (auto* f = setup_->function<decltype(SetupDiDestroyDeviceInfoList)>("SetupDiDestroyDeviceInfoList"))
            f(set);
    }

    Win32_handle create_file(const std::wstring& path, bool read_write) override
    {
        // An empty path comes from an interface whose detail call failed. Setting
        // ERROR_FILE_NOT_FOUND gives last_error a meaningful code for it.
        if (path.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        // With read_write false the requested access is 0. That is enough for the HidD_ queries,
        // even on a device another process holds.
        return from_handle(CreateFileW(path.c_str(), read_write ? GENERIC_READ | GENERIC_WRITE : 0,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_OVERLAPPED, nullptr));
    }

    void close_handle(Win32_handle handle) override { CloseHandle(handle_of(handle)); }

    bool get_attributes(Win32_handle device, Win32_hid_attributes& attributes) override
    {
        auto* f = hid_->function<decltype(HidD_GetAttributes)>("HidD_GetAttributes");
        HIDD_ATTRIBUTES a{};
        a.Size = sizeof a;
        // a.Size must be set before the call; a missing function is treated like a failed query.
        if (!f || !f(handle_of(device), &a))
            return false;
        attributes = {a.VendorID, a.ProductID, a.VersionNumber};
        return true;
    }

    bool get_caps(Win32_handle device, Win32_hid_caps& caps) override
    {
        auto* get = hid_->function<decltype(HidD_GetPreparsedData)>("HidD_GetPreparsedData");
        auto* free = hid_->function<decltype(HidD_FreePreparsedData)>("HidD_FreePreparsedData");
        auto* read_caps = hid_->function<decltype(HidP_GetCaps)>("HidP_GetCaps");
        PHIDP_PREPARSED_DATA data = nullptr;
        // Preparsed data is fetched only when all three functions exist, and it is freed whether
        // or not GetCaps succeeds.
        if (!get || !free || !read_caps || !get(handle_of(device), &data))
            return false;
        HIDP_CAPS c{};
        const bool ok = ULONG(read_caps(data, &c)) == hidp_status_success;
        free(data);
        // caps is left untouched on failure, so the caller can substitute its own defaults.
        if (ok)
            caps = {c.InputReportByteLength, c.OutputReportByteLength};
        return ok;
    }

    bool get_manufacturer_string(Win32_handle device, std::wstring& text) override
    {
        // Both string queries share one helper because the two HidD_ functions have the same
        // signature.
        return query(device, "HidD_GetManufacturerString", text);
    }

    bool get_product_string(Win32_handle device, std::wstring& text) override
    {
        return query(device, "HidD_GetProductString", text);
    }

    std::unique_ptr<Win32_overlapped> new_overlapped() override { return std::make_unique<Real_overlapped>(); }

    Win32_io read_file(Win32_handle device, std::uint8_t* buffer, std::uint32_t size, Win32_overlapped& io,
                       std::uint32_t& bytes) override
    {
        // The event and record are reset before each start so a finished earlier read cannot look
        // complete.
        static_cast<Real_overlapped&>(io).reset();
        DWORD n = 0;
        // TRUE means the read finished at once and n is valid; otherwise only ERROR_IO_PENDING
        // counts as still in progress.
        if (ReadFile(handle_of(device), buffer, size, &n, &record_of(io))) {
            bytes = n;
            return Win32_io::done;
        }
        return GetLastError() == ERROR_IO_PENDING ? Win32_io::pending : Win32_io::failed;
    }

    Win32_io write_file(Win32_handle device, const std::uint8_t* data, std::uint32_t size, Win32_overlapped& io,
                        std::uint32_t& bytes) override
    {
        static_cast<Real_overlapped&>(io).reset();
        DWORD n = 0;
        if (WriteFile(handle_of(device), data, size, &n, &record_of(io))) {
            bytes = n;
            return Win32_io::done;
        }
        return GetLastError() == ERROR_IO_PENDING ? Win32_io::pending : Win32_io::failed;
    }

    Win32_io overlapped_result(Win32_handle device, Win32_overlapped& io, std::uint32_t wait_ms,
                               std::uint32_t& bytes) override
    {
        OVERLAPPED& record = record_of(io);
        // With wait_ms 0 nothing waits. A timeout reports pending without touching the record, and
        // any other wait outcome falls through to the non-blocking GetOverlappedResult.
        if (wait_ms && WaitForSingleObject(record.hEvent, wait_ms) == WAIT_TIMEOUT)
            return Win32_io::pending;
        DWORD n = 0;
        if (GetOverlappedResult(handle_of(device), &record, &n, FALSE)) {
            bytes = n;
            return Win32_io::done;
        }
        // ERROR_IO_INCOMPLETE means the transfer is still running, which is how a zero-wait poll
        // sees an unfinished read.
        return GetLastError() == ERROR_IO_INCOMPLETE ? Win32_io::pending : Win32_io::failed;
    }

    void cancel_io(Win32_handle device, Win32_overlapped& io) override
    {
        OVERLAPPED& record = record_of(io);
        // Only this record's transfer is cancelled. The blocking GetOverlappedResult then waits
        // until the driver has let go of the buffer, whether the transfer was cancelled or had
        // already completed.
        CancelIoEx(handle_of(device), &record);
        DWORD n = 0;
        GetOverlappedResult(handle_of(device), &record, &n, TRUE);
    }

private:
    static std::unique_ptr<Shared_library> load(Console& console, const char* line, const char* name)
    {
        console.write(line + std::string(name) + "...");
        auto library = std::make_unique<Shared_library>(name);
        console.write(library->loaded() ? "OK" : "Error");
        return library;
    }

    bool query(Win32_handle device, const char* function, std::wstring& text)
    {
        // HidD_GetProductString's type serves for both names, because the functions share a
        // signature.
        auto* f = hid_->function<decltype(HidD_GetProductString)>(function);
        wchar_t buffer[longest_usb_string + 1] = {};
        // The byte length leaves the last wide character unused, so even a full-length string
        // keeps its zero terminator.
        if (!f || !f(handle_of(device), buffer, sizeof buffer - sizeof(wchar_t)))
            return false;
        text = buffer;
        return true;
    }

    Console& console_;
    std::unique_ptr<Shared_library> setup_;
    std::unique_ptr<Shared_library> hid_;
};

} // namespace

// Returned as a shared_ptr so sessions and every handle they open keep the libraries loaded until
// the last user goes.
std::shared_ptr<Win32_hid_calls> make_win32_hid_calls(Console& console)
{
    return std::make_shared<Real_win32_hid_calls>(console);
}

} // namespace kw
