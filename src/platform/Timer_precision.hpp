#pragma once

namespace kw {

// Asks the system to end the calling thread's sleeps close to 1 ms: the HID links
// pause 1 ms between polls many times per exchange. True when the system agreed.
bool ask_for_precise_sleeps();

} // namespace kw
