#pragma once
#include <memory>

namespace kw {

class Clock;
class Context;
class HID_platform;
class TForm_main;
class TForm_tov;

// Builds the loop-module window over the main window, which shows it modally from
// SpeedButton_tov with its monitor stopped.
std::unique_ptr<TForm_tov> make_loop_module_window(TForm_main& main, HID_platform& platform, Clock& clock,
                                                   Context& context);

} // namespace kw
