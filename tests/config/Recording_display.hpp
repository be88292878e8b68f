#pragma once
#include <string>
#include <vector>

#include "config/Progress_display.hpp"

namespace kw::test {

// Remembers what the procedures showed: every position, label and event pass.
class Recording_display final : public Progress_display {
public:
    int maximum = -1;
    std::vector<int> positions;
    std::vector<std::string> labels;
    int event_passes = 0;

    void set_maximum(int m) override { maximum = m; }
    void set_position(int p) override { positions.push_back(p); }
    void set_label(const std::string& text) override { labels.push_back(text); }
    void process_events() override { ++event_passes; }
};

} // namespace kw::test
