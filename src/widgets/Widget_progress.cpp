/*
 * Forwards the procedures' progress to a bar and labels held by guarded pointers, so each call
 * does nothing once its widget is gone. set_position also refreshes the time-left label chosen by
 * show_time_left, which must be called before that label is updated.
 */
#include "widgets/Widget_progress.hpp"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

namespace kw {

Widget_progress::Widget_progress(QProgressBar* bar, QLabel* label) : bar_(bar), label_(label) {}

void Widget_progress::set_maximum(int maximum)
{
    if (bar_)
        bar_->setMaximum(maximum);
}

void Widget_progress::set_position(int position)
{
    if (!bar_)
        return;
    // The bar's range grows with a position past it (a write's retried pass).
    if (position > bar_->maximum())
        bar_->setMaximum(position);
    bar_->setValue(position);
    if (time_left_)
        time_left_->setText(QString::fromStdString(time_left_text(panel_seconds_left(command_, position))));
}

void Widget_progress::show_time_left(QLabel* label, Panel_command command)
{
    time_left_ = label;
    command_ = command;
}

void Widget_progress::set_label(const std::string& text)
{
    if (label_)
        label_->setText(QString::fromStdString(text));
}

void Widget_progress::process_events()
{
    // Runs pending events on the calling thread, which keeps the window responsive between steps.
    QCoreApplication::processEvents();
}

} // namespace kw
