#include "widgets/Lamp.hpp"

#include <QPainter>

namespace kw {

Lamp::Lamp(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Filling its own background makes the lamp opaque to the toolkit, so a blink
    // repaints the lamp alone and not the panel under it: the idle program's main cost.
    setAutoFillBackground(true);
}

void Lamp::set_colour(const QColor& colour)
{
    if (pen_ == colour && brush_ == colour)
        return;
    pen_ = colour;
    brush_ = colour;
    update();
}

void Lamp::set_pen_colour(const QColor& colour)
{
    if (pen_ == colour)
        return;
    pen_ = colour;
    update();
}

void Lamp::set_brush_colour(const QColor& colour)
{
    if (brush_ == colour)
        return;
    brush_ = colour;
    update();
}

void Lamp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(pen_, 1.5));
    painter.setBrush(brush_);
    const int side = qMin(width(), height()) - 3;
    painter.drawEllipse(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
}

} // namespace kw
