#pragma once
#include <functional>
#include <mutex>
#include <string>

namespace kw {

// The debug-log sink: takes one diagnostic line at a time. Discards by default;
// the program can point it at a file (--debug-log) for field support.
class Debug_log {
public:
    using Sink = std::function<void(const std::string&)>;

    // Every layer hands its trace lines here; any thread.
    void write(const std::string& line);
    void set_sink(Sink sink);
    // Writes every line, time-stamped, to the file; false when it cannot be opened.
    bool open_file(const std::string& path);
    void discard();

private:
    std::mutex mutex_;
    Sink sink_;
};

} // namespace kw
