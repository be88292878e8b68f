#pragma once
#include <iosfwd>
#include <memory>
#include <streambuf>
#include <string>

namespace kw::cli {

// The device layers write their plain progress lines ("Connecting to device B...")
// to standard output. The command line's own answer (and its one JSON document)
// owns standard output, so while this object lives those lines go to the debug log
// instead, and answer() is the real standard output.
class Console_capture {
public:
    Console_capture();
    ~Console_capture();
    Console_capture(const Console_capture&) = delete;
    Console_capture& operator=(const Console_capture&) = delete;

    std::ostream& answer() { return *answer_; }

private:
    class Line_buffer;
    std::unique_ptr<Line_buffer> lines_;
    std::streambuf* saved_ = nullptr;
    std::unique_ptr<std::ostream> answer_;
};

} // namespace kw::cli
