#pragma once
#include "cli/Output.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace kw {
class Process_control;
}

namespace kw::cli {

// The dongle and detector state of the control cycle, as the lamps and status
// labels show it; reports each change once.
struct Control_state_view {
    int dongle_state = 0;
    int detector_state = 0;
    std::string dongle_text;
    std::string detector_text;
    std::string code_text;
    bool operator==(const Control_state_view&) const = default;
};

class State_watch {
public:
    // The state after a cycle, when it differs from the last one reported.
    std::optional<Control_state_view> change(const Process_control& control);

    // "  12.5 s  DONGLE KRV58 PODŁĄCZONY     CZUJKA KRV58 PODŁĄCZONA  0x3e1234"
    static std::string line(std::int64_t elapsed_ms, const Control_state_view& state);
    static Json json(std::int64_t elapsed_ms, const Control_state_view& state);

private:
    std::optional<Control_state_view> last_;
};

} // namespace kw::cli
