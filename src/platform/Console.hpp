#pragma once
#include <functional>
#include <mutex>
#include <string>

namespace kw {

// The plain progress lines some device layers write ("Connecting to device B..."),
// in pieces that need not end a line. They go to standard output, written and
// flushed at once so they interleave correctly with anything else on it, unless the
// program sends them elsewhere.
class Console {
public:
    using Sink = std::function<void(const std::string& text)>;

    Console();
    void write(const std::string& text);
    // Null discards.
    void set_sink(Sink sink);

private:
    std::mutex mutex_;
    Sink sink_;
};

} // namespace kw
