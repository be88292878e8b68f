#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>

// The few file, process and time calls that differ between POSIX and Windows.
// Each answers like its POSIX namesake: -1 with errno set on failure. Paths are
// narrow texts: the bytes on POSIX, UTF-8 on Windows.
namespace kw::sys {

std::string path_text(const std::filesystem::path& path);
// The other way round: a path given as text (a command-line argument) as the system's path.
std::filesystem::path path_from_text(const std::string& text);

int status_of(const char* path, struct stat& status);
int open_new(const char* path, unsigned mode);        // write-only, binary, fails when present
int open_for_reading(const char* path);               // never blocks on a FIFO, never takes a terminal
int open_appending(const char* path, bool readable);  // created when missing, binary
int sync(int fd);                                     // content and size on the disk
int sync_data(int fd);                                // content on the disk
long read_at(int fd, void* buffer, std::size_t size, std::int64_t offset);
int replace(const char* from, const char* to);        // renames over an existing file
int link(const char* from, const char* to);           // fails with EEXIST when `to` is present;
                                                      // on Windows `from` is moved, not linked
int unlink(const char* path);
bool writable(const char* path);                      // a file or folder we may write to
void copy_permissions(int fd, const struct stat& from);
void sync_folder(const std::filesystem::path& folder); // best effort
int process_id();
std::FILE* open_c_file(const std::string& path, const char* mode); // fopen



std::tm local_time(std::time_t t);
std::tm utc_time(std::time_t t);
// This computer's name, empty when the system does not tell it.
std::string host_name();
// "+0100": the local zone's offset at t, as strftime's %z gives it on POSIX.
std::string utc_offset_text(std::time_t t);

} // namespace kw::sys
