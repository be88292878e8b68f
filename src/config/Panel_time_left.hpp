#pragma once
#include <cstdint>
#include <string>

namespace kw {

// How long a read or write through the panel still takes, from the waits the panel
// road makes at every exchange (the detector's answer time, and the pause after each
// two-word read or write): a read takes about 18 s, a write about 43 s, nearly all of
// it waiting. Counted along the procedures' own progress positions.
enum class Panel_command {
    read,  // the configuration, then the temperatures
    write, // the configuration read, the segment erased, written and read back, the backup erased
};

// Milliseconds left once the procedures have begun the step at `position` (0 before
// the first); only the tail after the last step past it.
std::uint32_t panel_time_left_ms(Panel_command command, int position);

// The same in whole seconds, rounded up.
int panel_seconds_left(Panel_command command, int position);

// "pozostało ok. 17 s"; empty for 0.
std::string time_left_text(int seconds);

} // namespace kw
