#pragma once
#include "config/Progress_display.hpp"

#include <QPointer>

class QLabel;
class QProgressBar;

namespace kw {

// The procedures' progress on a progress bar and its label, on the user-interface
// thread: each refresh lets pending events run so the window stays alive.
class Widget_progress final : public Progress_display {
public:
    Widget_progress(QProgressBar* bar, QLabel* label);

    void set_maximum(int maximum) override;
    void set_position(int position) override;
    void set_label(const std::string& text) override;
    void process_events() override;

private:
    QPointer<QProgressBar> bar_;
    QPointer<QLabel> label_;
};

} // namespace kw
