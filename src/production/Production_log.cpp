/*
 * Keeps the production log file on a raw append-only descriptor. open checks a CSV file's header,
 * rejects directories, continues numbering from the file's last record and writes the header into
 * a new CSV file. append formats one record with the current time and the next sequence number,
 * writes all of it and syncs it. The sequence number advances only after a successful write. close
 * may be called repeatedly and also runs from the destructor.
 */
#include "production/Production_log.hpp"

#include "platform/System_calls.hpp"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kw {

namespace {

constexpr const char* json_lines_suffix = ".jsonl";

std::string system_error(const char* what, const std::string& path)
{
    // errno is read here, so this must be called right after the failing call, before anything
    // else can change it.
    return std::string(what) + " production log '" + path + "': " + std::strerror(errno);
}

} // namespace

Production_log::Production_log() : now_([] { return std::chrono::system_clock::now(); }) {}

Production_log::~Production_log()
{
    close();
}

Production_log::Format Production_log::format_for(const std::string& path)
{
    const std::string suffix = json_lines_suffix;
    // The suffix test is case-sensitive, so "log.JSONL" is written as CSV.
    const bool jsonl = path.size() >= suffix.size() &&
                       path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
    return jsonl ? Format::json_lines : Format::csv;
}

bool Production_log::open(const std::string& path, std::string& message)
{
    // A failed open leaves the log closed rather than keeping the previous file.
    close();
    // Records of another layout under the header would make the file unreadable.
    if (format_for(path) == Format::csv && !has_current_header(path)) {
        message = "cannot append to production log '" + path + "': its header is of another layout";
        return false;
    }
    // Read access only serves to look at the last byte; a write-only target still works.
    int fd = sys::open_appending(path.c_str(), true);
    // Retried without read access only on permission errors; other errors are reported as they
    // are.
    if (fd < 0 && (errno == EACCES || errno == EPERM))
        fd = sys::open_appending(path.c_str(), false);
    if (fd < 0) {
        message = system_error("cannot open", path);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        message = "cannot open production log '" + path + "': not a file";
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    format_ = format_for(path);
    // A pipe, a terminal or an empty file counts as fresh, so numbering starts at 1 and a CSV
    // header is written. An existing file whose last record is 41 continues at 42.
    const bool fresh = !S_ISREG(st.st_mode) || st.st_size == 0;
    next_sequence_ = (fresh ? 0 : last_sequence(path, format_)) + 1;
    if (format_ == Format::csv && fresh && !write_line(std::string(csv_header) + "\n", message)) {
        // A header that cannot be written leaves the log closed.
        close();
        return false;
    }
    return true;
}

void Production_log::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void Production_log::set_config_file(const std::string& name, std::optional<std::uint32_t> crc32)
{
    config_file_ = name;
    config_crc32_ = crc32;
}

bool Production_log::append(const Detector_result& result, std::string& message)
{
    if (fd_ < 0) {
        message = "production log is not open";
        return false;
    }
    std::string line = format_line(result, now_(), next_sequence_);
    // A line torn by an earlier failure (a full disk) is closed first, so this
    // record still starts on a line of its own.
    if (!ends_with_newline())
        line.insert(line.begin(), '\n');
    if (!write_line(line, message))
        return false;
    // A failed append keeps the number, so the next attempt reuses it.
    ++next_sequence_;
    return true;
}

bool Production_log::ends_with_newline() const
{
    struct stat st {};
    // When the size or type cannot be known, no newline is prepended.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return true;
    char last = '\n';
    if (sys::read_at(fd_, &last, 1, st.st_size - 1) != 1)
        return true; // write-only: nothing to look at
    return last == '\n';
}

bool Production_log::write_line(const std::string& line, std::string& message)
{
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        // Partial writes are continued from where they stopped, and a write interrupted by a
        // signal is retried.
        const auto n = ::write(fd_, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin forever.
        if (n <= 0) {
            message = system_error("cannot write", path_);
            return false;
        }
        data += n;
        left -= std::size_t(n);
    }
    // Pipes and terminals cannot be synced; that is no failure.
    if (sys::sync_data(fd_) != 0 && errno != EINVAL && errno != EROFS) {
        message = system_error("cannot sync", path_);
        return false;
    }
    return true;
}

} // namespace kw
