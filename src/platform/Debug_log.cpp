/*
 * Sends each line to a replaceable sink under a mutex. open_file installs a sink that appends
 * time-stamped lines to a file, and discard installs an empty sink that drops them.
 */
#include "platform/Debug_log.hpp"

#include "platform/System_calls.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <ctime>

namespace kw {

void Debug_log::write(const std::string& line)
{
    std::lock_guard lock(mutex_);
    if (sink_)
        sink_(line);
}

void Debug_log::set_sink(Sink s)
{
    std::lock_guard lock(mutex_);
    sink_ = std::move(s);
}

void Debug_log::discard()
{
    set_sink({});
}

bool Debug_log::open_file(const std::string& path)
{
    std::FILE* f = sys::open_c_file(path, "a");
    if (!f)
        return false;
    // The sink owns the file through a shared_ptr, so fclose runs when the last copy of the sink
    // is replaced or destroyed.
    std::shared_ptr<std::FILE> file(f, &std::fclose);
    set_sink([file](const std::string& line) {
        using namespace std::chrono;
        const auto now = system_clock::now();
        const std::time_t t = system_clock::to_time_t(now);
        // The millisecond part, 0 to 999, because time_t holds whole seconds only.
        const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
        std::tm tm{};
        tm = sys::local_time(t);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
        std::fprintf(file.get(), "%s.%03d %s\n", stamp, int(ms), line.c_str());
        // Flushed after every line, so the file is current after each write.
        std::fflush(file.get());
    });
    return true;
}

} // namespace kw
