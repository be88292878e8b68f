#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kw {

// The few system calls a whole-file save makes, so tests can make any of them fail
// (a full disk, a folder that refuses the rename) without a real file system in that
// state. Each answers like its POSIX namesake: -1 with errno set on failure.
class File_system_calls {
public:
    virtual ~File_system_calls() = default;
    virtual int open_new(const char* path, unsigned mode); // O_WRONLY | O_CREAT | O_EXCL
    virtual long write(int fd, const void* data, std::size_t size);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int link(const char* from, const char* to);
    virtual int unlink(const char* path);

    // The calls of the running system.
    static File_system_calls& system();
};

enum class Existing_file {
    replace, // the new content takes the old file's place in one step
    keep,    // the save fails when the file exists (a kept copy is never overwritten)
};

// Saves the whole content or nothing: writes a temporary file in the same folder,
// flushes it to the disk, then moves it over the file in one step. On any failure the
// file is as it was, the temporary is gone, and error holds the system's reason
// ("write: No space left on device"). A replaced file keeps its permissions.
bool write_file_atomically(const std::filesystem::path& path, std::string_view content, std::string& error,
                           Existing_file existing = Existing_file::replace,
                           File_system_calls& calls = File_system_calls::system());

} // namespace kw
