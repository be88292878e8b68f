/*
 * Wraps a shared library loaded at run time as a set of hidapi calls. Each call looks up its
 * function by name when it is made and answers failure when the function is absent. Construction
 * writes the load line and its OK or Error result to the console. Destruction writes the unload
 * line and calls hid_exit when that function is found. The console reference is held for the
 * object's whole life.
 */
#include "hid/Dynamic_DLL_load.hpp"

#include "platform/Console.hpp"

#include <utility>

namespace kw {

namespace {
// What hidapi itself answers for a failed call; a missing function fails the same way.
constexpr int failed = -1;

// Writes the first half of the load line before library_ is built. The OK or Error that the
// constructor prints then completes it. It returns the name unchanged so it can initialise
// library_.
std::string load_line(Console& console, const std::string& name)
{
    console.write("Dynamic DLL load, " + name + "...");
    return name;
}
} // namespace

Dynamic_DLL_load::Dynamic_DLL_load(Console& console, std::string library)
    : console_(console), library_(load_line(console, library))
{
    console_.write(library_.loaded() ? "OK" : "Error");
}

Dynamic_DLL_load::~Dynamic_DLL_load()
{
    console_.write("\nDynamic DLL unload");
    // hidapi keeps its last error text until hid_exit; unloaded without it, that text is lost memory.
    if (auto* f = library_.function<decltype(::hid_exit)>("hid_exit"))
        f();
}

hid_device_info* Dynamic_DLL_load::hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    auto* f = library_.function<decltype(::hid_enumerate)>("hid_enumerate");
    // A null list is also what hidapi returns when no device matches, so callers cannot tell a
    // missing function from an empty result.
    return f ? f(vendor_id, product_id) : nullptr;
}

void Dynamic_DLL_load::hid_free_enumeration(hid_device_info* devices)
{
    if (auto* f = library_.function<decltype(::hid_free_enumeration)>("hid_free_enumeration"))
        f(devices);
}

hid_device* Dynamic_DLL_load::hid_open_path(const char* path)
{
    auto* f = library_.function<decltype(::hid_open_path)>("hid_open_path");
    return f ? f(path) : nullptr;
}

int Dynamic_DLL_load::hid_write(hid_device* device, const unsigned char* data, std::size_t length)
{
    auto* f = library_.function<decltype(::hid_write)>("hid_write");
    return f ? f(device, data, length) : failed;
}

int Dynamic_DLL_load::hid_read_timeout(hid_device* device, unsigned char* data, std::size_t length,
                                       int milliseconds)
{
    auto* f = library_.function<decltype(::hid_read_timeout)>("hid_read_timeout");
    return f ? f(device, data, length, milliseconds) : failed;
}

void Dynamic_DLL_load::hid_close(hid_device* device)
{
    if (auto* f = library_.function<decltype(::hid_close)>("hid_close"))
        f(device);
}

const wchar_t* Dynamic_DLL_load::hid_error(hid_device* device)
{
    auto* f = library_.function<decltype(::hid_error)>("hid_error");
    return f ? f(device) : nullptr;
}

} // namespace kw
