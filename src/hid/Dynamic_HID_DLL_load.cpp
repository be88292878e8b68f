/*
 * Forwards the hidapi manufacturer and product string queries to functions looked up by name at
 * each call, answering -1 when a function is missing. Construction and destruction write load and
 * unload lines to the console. Unlike Dynamic_DLL_load, destruction does not call hid_exit.
 */
#include "hid/Dynamic_HID_DLL_load.hpp"

#include "platform/Console.hpp"

namespace kw {

namespace {
// What hidapi itself answers for a failed call; a missing function fails the same way.
constexpr int failed = -1;

std::string load_line(Console& console, const std::string& name)
{
    console.write("Dynamic HID DLL load, " + name + "...");
    return name;
}
} // namespace

Dynamic_HID_DLL_load::Dynamic_HID_DLL_load(Console& console, std::string library)
    : console_(console), library_(load_line(console, library))
{
    // Completes the line started by load_line with the load outcome.
    console_.write(library_.loaded() ? "OK" : "Error");
}

Dynamic_HID_DLL_load::~Dynamic_HID_DLL_load()
{
    console_.write("\nDynamic HID DLL unload");
}

int Dynamic_HID_DLL_load::hid_get_manufacturer_string(hid_device* device, wchar_t* text, std::size_t max_length)
{
    auto* f = library_.function<decltype(::hid_get_manufacturer_string)>("hid_get_manufacturer_string");
    return f ? f(device, text, max_length) : failed;
}

int Dynamic_HID_DLL_load::hid_get_product_string(hid_device* device, wchar_t* text, std::size_t max_length)
{
    auto* f = library_.function<decltype(::hid_get_product_string)>("hid_get_product_string");
    return f ? f(device, text, max_length) : failed;
}

} // namespace kw
