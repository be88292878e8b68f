#pragma once
#include <string>

namespace kw {

// The plain progress lines some device layers write to standard output. Written and
// flushed at once, so they interleave correctly with anything else on the stream.
void console_write(const std::string& text);

} // namespace kw
