#pragma once
#include <memory>

namespace kw {
class Context;
}

namespace kw::cli {

// The device layers write plain progress lines ("Connecting to device B...") to the
// console. The command line's own answer (and its one JSON document) owns standard
// output, so while this object lives those lines go to the debug log instead, one
// "[console] " line each.
class Console_capture {
public:
    explicit Console_capture(Context& context);
    // Hands on a last unfinished line; from then on the console discards.
    ~Console_capture();
    Console_capture(const Console_capture&) = delete;
    Console_capture& operator=(const Console_capture&) = delete;

private:
    class Lines;
    Context& context_;
    std::shared_ptr<Lines> lines_;
};

} // namespace kw::cli
