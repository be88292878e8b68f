/*
 * Builds the panel window's services from callbacks that capture the main window by reference. The
 * window is parented to the main window and registered with it.
 */
#include "app/Panel_window_setup.hpp"

#include "app/TForm_main.hpp"
#include "panel/TForm_wel.hpp"

namespace kw {

std::unique_ptr<TForm_wel> make_panel_window(TForm_main& main, HID_platform& platform, Clock& clock,
                                             Context& context, Dialogs& dialogs)
{
    Panel_window_services services{
        platform,
        clock,
        context,
        dialogs,
        [&main](int address) { main.editor().set_item_index("ComboBox_comm_adr", address); },
        [&main] { main.start_runner(false); },
        [&main] { return main.busy(); },
        main.history(),
    };
    // A child window of the main window: it closes with the program.
    auto window = std::make_unique<TForm_wel>(std::move(services), &main);
    // The same object is handed over twice: as the window and as the panel-road provider.
    main.set_panel_window(window.get(), window.get());
    return window;
}

} // namespace kw
