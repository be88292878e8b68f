#pragma once
#include "hid/Dynamic_DLL_load.hpp"
#include "hid/HID_platform.hpp"

#include <string>

namespace kw {

// The real HID platform: hidapi's hidraw backend, loaded at run time. Each session
// loads the library (Dynamic_DLL_load, console line "Dynamic DLL load, ...") and
// releases it when the session and its handles are gone; the string library
// (Dynamic_HID_DLL_load) is loaded on the first string query. Without hidapi the
// session is not loaded, enumerates nothing and opens nothing.
class Hidapi_platform final : public HID_platform {
public:
    // The console takes the libraries' load and unload lines; it must outlive every session.
    explicit Hidapi_platform(Console& console, std::string library = hidapi_library_name);
    std::unique_ptr<HID_session> open_session() override;

private:
    Console& console_;
    std::string library_;
};

// hidapi's wide strings (UTF-32 on Linux) as UTF-8.
std::string wide_to_utf8(const wchar_t* text);

} // namespace kw
