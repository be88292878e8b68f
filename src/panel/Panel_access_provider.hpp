#pragma once

namespace kw {

class MSP430_bootloader;

// The panel road, as the main window's read and write commands see it: the panel
// connection window implements this and lends its accessor while it holds a live
// panel connection.
class Panel_access_provider {
public:
    virtual ~Panel_access_provider() = default;
    // True while a panel connection is active; the commands then use panel_accessor().
    virtual bool panel_connected() const = 0;
    // The panel-road accessor (owned by the provider), or null when there is none.
    virtual MSP430_bootloader* panel_accessor() = 0;
    // A command takes the accessor (true) and gives it back (false); in between nothing
    // may change the accessor or its detector address.
    virtual void accessor_in_use(bool) {}
};

} // namespace kw
