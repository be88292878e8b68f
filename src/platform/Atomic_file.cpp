/*
 * Writes a file so that the target path only ever shows complete content. The content goes to a
 * fresh temporary file in the same folder and is flushed and closed. The temporary is then renamed
 * over the target (replace) or hard-linked to it (keep). Every system call goes through a
 * File_system_calls object, and system() returns one shared instance. On failure the temporary is
 * removed and error holds the strerror text.
 */
#include "platform/Atomic_file.hpp"

#include "platform/System_calls.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include <atomic>
#include <system_error>

namespace kw {

int File_system_calls::open_new(const char* path, unsigned mode)
{
    return sys::open_new(path, mode);
}

long File_system_calls::write(int fd, const void* data, std::size_t size)
{
    return long(::write(fd, data, size));
}

int File_system_calls::fsync(int fd)
{
    return sys::sync(fd);
}

int File_system_calls::close(int fd)
{
    return ::close(fd);
}

int File_system_calls::rename(const char* from, const char* to)
{
    return sys::replace(from, to);
}

int File_system_calls::link(const char* from, const char* to)
{
    return sys::link(from, to);
}

int File_system_calls::unlink(const char* path)
{
    return sys::unlink(path);
}

File_system_calls& File_system_calls::system()
{
    static File_system_calls calls;
    return calls;
}

namespace {

constexpr unsigned new_file_mode = 0666; // narrowed by the umask
constexpr int temporary_name_attempts = 100;

std::string system_reason(int error_number)
{
    return std::strerror(error_number);
}

// The name is hidden, is unique per process, call and attempt, and sits in the target's folder so
// that rename and link stay on one file system. For example, /a/b.txt in process 42 with counter 0
// and attempt 0 becomes /a/.b.txt.tmp-42-0-0.
std::filesystem::path temporary_beside(const std::filesystem::path& path, int attempt)
{
    static std::atomic<unsigned> counter{0};
    std::filesystem::path name = ".";
    name += path.filename().native();
    name += ".tmp-" + std::to_string(sys::process_id()) + "-" + std::to_string(counter++) + "-" +
            std::to_string(attempt);
    return path.parent_path() / name;
}

// Loops until every byte is written, retrying on EINTR. A zero-byte write is reported as EIO so
// the loop cannot spin forever.
bool write_all(File_system_calls& calls, int fd, std::string_view content)
{
    while (!content.empty()) {
        const long n = calls.write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        content.remove_prefix(std::size_t(n));
    }
    return true;
}

} // namespace

bool write_file_atomically(const std::filesystem::path& path, std::string_view content, std::string& error,
                           Existing_file existing, File_system_calls& calls)
{
    error.clear();
    // An empty path or one ending in a separator has no file to write, so it fails as EISDIR.
    if (path.empty() || !path.has_filename()) {
        error = system_reason(EISDIR);
        return false;
    }
    const std::string target = sys::path_text(path);
    struct stat old {};
    const bool old_exists = sys::status_of(target.c_str(), old) == 0;
    if (old_exists && S_ISDIR(old.st_mode)) {
        error = system_reason(EISDIR);
        return false;
    }
    if (old_exists && existing == Existing_file::keep) {
        error = system_reason(EEXIST);
        return false;
    }

    std::string temporary;
    int fd = -1;
    // Tries up to 100 names. Only a name that already exists leads to another attempt; any other
    // open error stops at once.
    for (int attempt = 0; attempt < temporary_name_attempts && fd < 0; ++attempt) {
        temporary = sys::path_text(temporary_beside(path, attempt));
        fd = calls.open_new(temporary.c_str(), new_file_mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = system_reason(errno);
        return false;
    }
    if (old_exists)
        sys::copy_permissions(fd, old);

    bool ok = write_all(calls, fd, content) && calls.fsync(fd) == 0;
    // errno is saved before close can change it, and a close failure counts only when everything
    // before it succeeded.
    int saved_errno = ok ? 0 : errno;
    if (calls.close(fd) != 0 && ok) {
        ok = false;
        saved_errno = errno;
    }
    if (ok) {
        // Keep mode links instead of renaming, because a link fails when the target already
        // exists, even if it appeared after the check above. The temporary name is then unlinked,
        // leaving only the target.
        const int moved = existing == Existing_file::replace ? calls.rename(temporary.c_str(), target.c_str())
                                                             : calls.link(temporary.c_str(), target.c_str());
        ok = moved == 0;
        saved_errno = ok ? 0 : errno;
        if (ok && existing == Existing_file::keep)
            (void)calls.unlink(temporary.c_str());
    }
    if (!ok) {
        (void)calls.unlink(temporary.c_str());
        error = system_reason(saved_errno);
        return false;
    }
    // A failure here leaves the new content in place all the same: not reported.
    sys::sync_folder(path.parent_path());
    return true;
}

} // namespace kw
