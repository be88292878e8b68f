#pragma once
#include "hid/Dynamic_DLL_load.hpp"

#include <cstddef>
#include <string>

namespace kw {

// Loads the hidapi library for the device string queries (manufacturer, product).
// Same rules as Dynamic_DLL_load: look-up by name at every call, -1 (failure) when missing.
class Dynamic_HID_DLL_load {
public:
    // Writes its console lines (load and unload) to the console, which must outlive it.
    explicit Dynamic_HID_DLL_load(Console& console, std::string library = hidapi_library_name);
    ~Dynamic_HID_DLL_load();
    Dynamic_HID_DLL_load(const Dynamic_HID_DLL_load&) = delete;
    Dynamic_HID_DLL_load& operator=(const Dynamic_HID_DLL_load&) = delete;

    bool load_failed() const { return !library_.loaded(); }
    const std::string& library_name() const { return library_.name(); }

    int hid_get_manufacturer_string(hid_device* device, wchar_t* text, std::size_t max_length);
    int hid_get_product_string(hid_device* device, wchar_t* text, std::size_t max_length);

private:
    Console& console_;
    Shared_library library_;
};

} // namespace kw
