/*
 * Windows versions of the test helpers: environment changes go through the wide-character C
 * runtime so UTF-8 names and values keep their characters, and with no FIFOs or permission bits
 * those helpers answer false or 0.
 */
#include "system/Test_system.hpp"

#include "platform/Wide_text.hpp"

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <windows.h>

namespace kw::test {

std::filesystem::path make_temp_folder(const std::string& prefix)
{
    static std::atomic<unsigned> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path folder = base;
        // The name joins process id, tick count and a per-process counter, so two processes, or
        // two calls in one tick, still get different names.
        folder /= prefix + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()) + "-" +
                  std::to_string(counter++);
        std::error_code ec;
        // create_directory returns false when the folder already exists; after 100 such tries the
        // function throws.
        if (std::filesystem::create_directory(folder, ec))
            return folder;
    }
    throw std::runtime_error("cannot make a temporary folder");
}

void set_env(const std::string& name, const std::string& value)
{
    _wputenv_s(wide_from_utf8(name).c_str(), wide_from_utf8(value).c_str());
}

void unset_env(const std::string& name)
{
    _wputenv_s(wide_from_utf8(name).c_str(), L""); // an empty value removes it
}

bool make_fifo(const std::filesystem::path&)
{
    return false;
}

unsigned file_mode(const std::filesystem::path&)
{
    return 0;
}

bool set_file_mode(const std::filesystem::path&, unsigned)
{
    return false;
}

} // namespace kw::test
