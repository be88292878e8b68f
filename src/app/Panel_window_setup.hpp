#pragma once
#include <memory>

namespace kw {

class Clock;
class Context;
class Dialogs;
class HID_platform;
class TForm_main;
class TForm_wel;

// Builds the panel connection window over the main window: the main window shows it
// from Button_wel and takes it as its panel-road provider; the window selects the
// chosen address in the main window and restarts its monitor when it closes.
std::unique_ptr<TForm_wel> make_panel_window(TForm_main& main, HID_platform& platform, Clock& clock,
                                             Context& context, Dialogs& dialogs);

} // namespace kw
