#include "platform/System_calls.hpp"

#include "platform/Wide_text.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace kw::sys {

namespace {

constexpr int share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The C library's fds take errno; the few calls made straight to Win32 translate.
int fail_with_last_error()
{
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: errno = EACCES; break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: errno = EEXIST; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    case ERROR_NOT_SAME_DEVICE: errno = EXDEV; break;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED: errno = EINVAL; break;
    default: errno = EIO; break;
    }
    return -1;
}

} // namespace

std::string path_text(const std::filesystem::path& path)
{
    return utf8_from_wide(path.native());
}

std::filesystem::path path_from_text(const std::string& text)
{
    // The narrow constructor would take the text in the ANSI code page.
    return wide_from_utf8(text);
}

std::FILE* open_c_file(const std::string& path, const char* mode)
{
    return _wfopen(wide_from_utf8(path).c_str(), wide_from_utf8(mode).c_str());
}

int status_of(const char* path, struct stat& status)
{
    struct _stat64 wide_status {};
    if (_wstat64(wide_from_utf8(path).c_str(), &wide_status) != 0)
        return -1;
    status = {};
    status.st_mode = wide_status.st_mode;
    status.st_size = wide_status.st_size > LONG_MAX ? LONG_MAX : _off_t(wide_status.st_size);
    status.st_mtime = wide_status.st_mtime;
    return 0;
}

int open_new(const char* path, unsigned)
{
    return _wopen(wide_from_utf8(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

int open_for_reading(const char* path)
{
    return _wopen(wide_from_utf8(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int open_appending(const char* path, bool readable)
{
    return _wopen(wide_from_utf8(path).c_str(),
                  (readable ? _O_RDWR : _O_WRONLY) | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

int sync(int fd)
{
    return _commit(fd);
}

int sync_data(int fd)
{
    return _commit(fd);
}

long read_at(int fd, void* buffer, std::size_t size, std::int64_t offset)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    // The offset goes in the overlapped record; the file position it moves does not
    // matter, as every write of an appending fd goes to the end.
    OVERLAPPED at{};
    at.Offset = DWORD(std::uint64_t(offset));
    at.OffsetHigh = DWORD(std::uint64_t(offset) >> 32);
    DWORD got = 0;
    if (!ReadFile(handle, buffer, DWORD(size), &got, &at))
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : fail_with_last_error();
    return long(got);
}

int replace(const char* from, const char* to)
{
    if (!MoveFileExW(wide_from_utf8(from).c_str(), wide_from_utf8(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail_with_last_error();
    return 0;
}

// A move that refuses to replace does what the link is for, also on FAT drives
// (no hard links there); the caller's removal of `from` afterwards finds nothing.
int link(const char* from, const char* to)
{
    if (!MoveFileExW(wide_from_utf8(from).c_str(), wide_from_utf8(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return fail_with_last_error();
    return 0;
}

int unlink(const char* path)
{
    return _wunlink(wide_from_utf8(path).c_str());
}

bool writable(const char* path)
{
    constexpr int write_access = 2;
    return _waccess(wide_from_utf8(path).c_str(), write_access) == 0;
}

void copy_permissions(int, const struct stat&)
{
    // Windows keeps access rules with the folder's inheritance; nothing to copy.
}

void sync_folder(const std::filesystem::path&)
{
    // NTFS journals the rename itself.
}

int process_id()
{
    return int(GetCurrentProcessId());
}

std::tm local_time(std::time_t t)
{
    std::tm tm{};
    localtime_s(&tm, &t);
    return tm;
}

std::tm utc_time(std::time_t t)
{
    std::tm tm{};
    gmtime_s(&tm, &t);
    return tm;
}

std::string host_name()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size))
        return {};
    return utf8_from_wide(std::wstring_view(name, size));
}

} // namespace kw::sys
