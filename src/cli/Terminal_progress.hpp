#pragma once
#include "config/Progress_display.hpp"

#include <iosfwd>
#include <string>

namespace kw::cli {

// The procedures' progress on a terminal: one line on standard error, rewritten in
// place ("Odczyt parametru UR  12/24"), cleared when the command ends.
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

private:
    std::ostream& err_;
    int maximum_ = 0;
    int position_ = 0;
    bool shown_ = false;
};

} // namespace kw::cli
