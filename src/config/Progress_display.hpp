#pragma once
#include <string>

namespace kw {

// What the procedures need of an on-screen progress bar and its label. The main
// window implements it with widgets; the runner thread's implementation hands each
// call to the user-interface thread.
class Progress_display {
public:
    virtual ~Progress_display() = default;
    virtual void set_maximum(int maximum) = 0;
    virtual void set_position(int position) = 0;
    virtual void set_label(const std::string& text) = 0;
    // Lets pending user-interface events run, so a window stays alive during a long read.
    virtual void process_events() = 0;
};

} // namespace kw
