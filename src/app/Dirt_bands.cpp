/*
 * Paints a fixed-height strip in three equal coloured bands that stretch with the widget's width.
 */
#include "app/Dirt_bands.hpp"

#include <QPainter>

namespace kw {

Dirt_bands::Dirt_bands(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(8);
}

void Dirt_bands::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor colours[3] = {QColor(0, 170, 0), QColor(240, 200, 0), QColor(220, 0, 0)};
    const int w = width();
    for (int i = 0; i < 3; ++i) {
        // Both ends come from w * i / 3, so the bands meet without gaps; for w = 100 they span
        // 0–33, 33–66 and 66–100, and the last takes the remainder.
        const int left = w * i / 3;
        const int right = w * (i + 1) / 3;
        painter.fillRect(QRect(left, 0, right - left, height()), colours[i]);
    }
}

} // namespace kw
