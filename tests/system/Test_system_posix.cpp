/*
 * POSIX versions of the test helpers: each wraps one C library call and reports failure by its
 * return value, except make_temp_folder, which throws.
 */
#include "system/Test_system.hpp"

#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kw::test {

std::filesystem::path make_temp_folder(const std::string& prefix)
{
    // mkdtemp rewrites the trailing XXXXXX inside the string's own buffer, so the path returned is
    // the folder actually made.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void set_env(const std::string& name, const std::string& value)
{
    ::setenv(name.c_str(), value.c_str(), 1);
}

void unset_env(const std::string& name)
{
    ::unsetenv(name.c_str());
}

bool make_fifo(const std::filesystem::path& path)
{
    return ::mkfifo(path.c_str(), 0600) == 0;
}

unsigned file_mode(const std::filesystem::path& path)
{
    struct stat st {};
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits; a failed stat gives 0.
    return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0;
}

bool set_file_mode(const std::filesystem::path& path, unsigned mode)
{
    return ::chmod(path.c_str(), mode_t(mode)) == 0;
}

} // namespace kw::test
