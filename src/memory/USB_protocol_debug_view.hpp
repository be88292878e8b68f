#pragma once
#include <string>

namespace kw {

// The panel window's debug pane as the panel road sees it. The road keeps it but
// writes nothing to it; the window implements it over its text view.
class Protocol_debug_view {
public:
    virtual ~Protocol_debug_view() = default;
    virtual void append(const std::string& line) = 0;
};

} // namespace kw
