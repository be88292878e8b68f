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
}

void Widget_progress::set_label(const std::string& text)
{
    if (label_)
        label_->setText(QString::fromStdString(text));
}

void Widget_progress::process_events()
{
    QCoreApplication::processEvents();
}

} // namespace kw
