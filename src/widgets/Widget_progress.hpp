#pragma once
#include "config/Panel_time_left.hpp"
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

    // On the panel road: the time the command still takes, in this label, at every step.
    void show_time_left(QLabel* label, Panel_command command);

private:
    QPointer<QProgressBar> bar_;
    QPointer<QLabel> label_;
    QPointer<QLabel> time_left_;
    Panel_command command_ = Panel_command::read;
};

} // namespace kw
