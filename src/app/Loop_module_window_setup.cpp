/*
 * Creates the loop-module window as a child of the main window and registers its raw pointer
 * there, while ownership passes to the caller.
 */
#include "app/Loop_module_window_setup.hpp"

#include "app/TForm_main.hpp"
#include "loopmodule/TForm_tov.hpp"

namespace kw {

std::unique_ptr<TForm_tov> make_loop_module_window(TForm_main& main, HID_platform& platform, Clock& clock,
                                                   Context& context)
{
    auto window = std::make_unique<TForm_tov>(platform, clock, context, &main);
    main.set_loop_module_window(window.get());
    return window;
}

} // namespace kw
