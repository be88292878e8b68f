#pragma once
#include "config/Panel_time_left.hpp"
#include "config/Progress_display.hpp"

#include <iosfwd>
#include <optional>
#include <string>

namespace kw::cli {

// The procedures' progress on a terminal: one line on standard error, rewritten in
// place ("Odczyt parametru UR  12/24", on the panel road with "  pozostało ok. 9 s"),
// cleared when the command ends.
class Terminal_progress final : public Progress_display {
public:
    explicit Terminal_progress(std::ostream& err);
    ~Terminal_progress() override;

    void set_maximum(int maximum) override { maximum_ = maximum; }
    void set_position(int position) override { position_ = position; }
    void set_label(const std::string& text) override;
    void process_events() override {}
    // Removes the line; the next label shows it again.
    void clear();
    // The panel road's time left after each position.
    void show_time_left(Panel_command command) { time_left_ = command; }

private:
    std::ostream& err_;
    int maximum_ = 0;
    int position_ = 0;
    bool shown_ = false;
    std::optional<Panel_command> time_left_;
};

} // namespace kw::cli
