#pragma once
#include "hid/Shared_library.hpp"
#include "platform/Console.hpp"

#include <hidapi/hidapi.h> // types only: the library is loaded at run time

#include <cstddef>
#include <string>

namespace kw {

inline constexpr const char* hidapi_library_name = "libhidapi-hidraw.so.0";

// Loads the hidapi library for device enumeration, opening and transfers. Every
// forwarding call looks its function up by name; when the library or the function is
// missing it makes no call and answers as hidapi does for a failed call: a null
// pointer, or -1 for the calls that return a count or a status (0 would read as
// "nothing arrived" or, for the string queries, as success).
class Dynamic_DLL_load {
public:
    // Writes its console lines (load and unload) to the console, which must outlive it.
    explicit Dynamic_DLL_load(Console& console, std::string library = hidapi_library_name);
    ~Dynamic_DLL_load();
    Dynamic_DLL_load(const Dynamic_DLL_load&) = delete;
    Dynamic_DLL_load& operator=(const Dynamic_DLL_load&) = delete;

    bool load_failed() const { return !library_.loaded(); }
    const std::string& library_name() const { return library_.name(); }

    hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id);
    void hid_free_enumeration(hid_device_info* devices);
    hid_device* hid_open_path(const char* path);
    int hid_write(hid_device* device, const unsigned char* data, std::size_t length);
    int hid_read_timeout(hid_device* device, unsigned char* data, std::size_t length, int milliseconds);
    void hid_close(hid_device* device);
    const wchar_t* hid_error(hid_device* device);

private:
    Console& console_;
    Shared_library library_;
};

} // namespace kw
