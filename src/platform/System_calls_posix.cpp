/*
 * Maps each kw::sys call straight onto its POSIX call, passing the return value and errno through;
 * paths are native byte strings, so the text conversions are plain copies.
 */
#include "platform/System_calls.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace kw::sys {

std::string path_text(const std::filesystem::path& path)
{
    return path.native();
}

std::filesystem::path path_from_text(const std::string& text)
{
    return text;
}

std::FILE* open_c_file(const std::string& path, const char* mode)
{
    return std::fopen(path.c_str(), mode);
}

int status_of(const char* path, struct stat& status)
{
    return ::stat(path, &status);
}

int open_new(const char* path, unsigned mode)
{
    // O_EXCL makes the open fail with EEXIST when the path exists; O_CLOEXEC keeps the fd out of
    // child processes.
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode));
}

int open_for_reading(const char* path)
{
    // O_NONBLOCK keeps the open from waiting for a FIFO's writer, and O_NOCTTY stops a terminal
    // from becoming the controlling one.
    return ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int open_appending(const char* path, bool readable)
{
    // With O_APPEND every write goes to the end, wherever read_at reads; a new file gets 0644 less
    // the umask.
    return ::open(path, (readable ? O_RDWR : O_WRONLY) | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

int sync(int fd)
{
    return ::fsync(fd);
}

int sync_data(int fd)
{
    // fdatasync skips metadata not needed to read the data back, unlike fsync.
    return ::fdatasync(fd);
}

long read_at(int fd, void* buffer, std::size_t size, std::int64_t offset)
{
    // pread leaves the file offset where it was.
    return long(::pread(fd, buffer, size, off_t(offset)));
}

int replace(const char* from, const char* to)
{
    return ::rename(from, to);
}

int link(const char* from, const char* to)
{
    return ::link(from, to);
}

int unlink(const char* path)
{
    return ::unlink(path);
}

bool writable(const char* path)
{
    return ::access(path, W_OK) == 0;
}

void copy_permissions(int fd, const struct stat& from)
{
    (void)::fchmod(fd, from.st_mode & 07777);
}

void sync_folder(const std::filesystem::path& folder)
{
    // An empty folder means the current one; syncing the folder makes a rename in it durable.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    (void)::close(fd);
}

int process_id()
{
    return int(::getpid());
}

std::tm local_time(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::tm utc_time(std::time_t t)
{
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

std::string host_name()
{
    char name[256] = {};
    // The last byte stays zero, so the name is terminated even when gethostname cuts it.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace kw::sys
