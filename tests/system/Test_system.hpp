#pragma once
#include <filesystem>
#include <string>

// What the tests need of the system beyond the standard library, on POSIX and Windows.
namespace kw::test {

// Whether the system is POSIX: /dev/zero, FIFOs, permission bits, signals.
#ifdef _WIN32
inline constexpr bool posix_system = false;
#else
inline constexpr bool posix_system = true;
#endif

// A new empty folder in the temporary folder, its name starting with prefix.
// Throws std::runtime_error when none can be made.
std::filesystem::path make_temp_folder(const std::string& prefix);
// This process's environment, as the C library's getenv and tzset see it.
void set_env(const std::string& name, const std::string& value);
void unset_env(const std::string& name);
// A FIFO at path (mode 0600); false where there are none.
bool make_fifo(const std::filesystem::path& path);
// Permission bits (07777) of a file and their change; 0 and false where there are none.
unsigned file_mode(const std::filesystem::path& path);
bool set_file_mode(const std::filesystem::path& path, unsigned mode);

} // namespace kw::test
