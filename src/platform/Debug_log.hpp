#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kw {

// The debug-log sink: takes one diagnostic line at a time. Discards by default;
// the program can point it at a file (--debug-log) for field support.
class Debug_log {
public:
    using Sink = std::function<void(const std::string&)>;

    // Process-wide: every layer hands its trace lines here.
    static void write(const std::string& line);
    static void set_sink(Sink sink);
    // Writes every line, time-stamped, to the file; false when it cannot be opened.
    static bool open_file(const std::string& path);
    static void discard();

private:
    static std::mutex& mutex();
    static Sink& sink();
};

} // namespace kw
