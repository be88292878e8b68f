#pragma once

namespace kw::cli {

// Whether both standard output and standard error are a person's terminal, ready for
// the progress line's "\r\033[K" (on Windows: the console's escape handling is turned
// on here).
bool output_is_terminal();

} // namespace kw::cli
