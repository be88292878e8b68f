/*
 * While a capture is alive, console text is rerouted to the debug log, one prefixed line at a
 * time. The sink lambda holds its own shared_ptr to Lines, so the buffer outlives any copy of the
 * sink the console keeps.
 */
#include "cli/Console_capture.hpp"

#include "platform/Context.hpp"

#include <string>

namespace kw::cli {

// Collects the pieces and hands each complete, non-empty line to the debug log.
class Console_capture::Lines {
public:
    explicit Lines(Debug_log& log) : log_(log) {}

    void take(const std::string& text)
    {
        // Text is cut only at '\n'; a piece without one stays buffered until a later call or until
        // flush.
        for (char ch : text) {
            if (ch == '\n')
                flush();
            else
                line_ += ch;
        }
    }
    void flush()
    {
        // Empty lines, such as two '\n' in a row, never reach the log.
        if (!line_.empty())
            log_.write("[console] " + line_);
        line_.clear();
    }

private:
    Debug_log& log_;
    std::string line_;
};

Console_capture::Console_capture(Context& context)
    : context_(context), lines_(std::make_shared<Lines>(context.log()))
{
    context_.console().set_sink([lines = lines_](const std::string& text) { lines->take(text); });
}

Console_capture::~Console_capture()
{
    // The sink is removed before the final flush, so no new text arrives while the last line is
    // written.
    context_.console().set_sink({});
    lines_->flush();
}

} // namespace kw::cli
