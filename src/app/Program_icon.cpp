/*
 * Builds the window icon by painting one vector picture at five pixel sizes and collecting them in
 * one QIcon, which can then pick the closest size for each place it is shown. draw() paints on a
 * transparent square: a rounded background, two concentric circles, the two-curve flame and core
 * paths, and a small dot.
 */
#include "app/Program_icon.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kw {

namespace {

QPixmap draw(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Example: at size 16 the factor is 0.25, so the 60-unit background becomes 15 pixels.
    p.scale(size / 64.0, size / 64.0); // drawn on the SVG's 64 x 64 grid
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    p.setPen(QPen(QColor(0x9a, 0xa5, 0xb1), 3));
    p.setBrush(QColor(0xf4, 0xf4, 0xf4));
    p.drawEllipse(QPointF(32, 35), 22, 22);
    p.setPen(QPen(QColor(0xc8, 0xce, 0xd6), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(32, 35), 14, 14);
    p.setPen(Qt::NoPen);
    QPainterPath flame(QPointF(32, 23));
    flame.cubicTo(39, 30, 41, 36, 32, 46);
    flame.cubicTo(23, 36, 26, 30, 32, 23);
    p.setBrush(QColor(0xe8, 0x59, 0x0c));
    p.drawPath(flame);
    QPainterPath core(QPointF(32, 33));
    core.cubicTo(35, 36, 36, 39, 32, 44);
    core.cubicTo(28, 39, 29, 36, 32, 33);
    p.setBrush(QColor(0xff, 0xd4, 0x3b));
    p.drawPath(core);
    p.setPen(QPen(QColor(0x00, 0x60, 0x00), 1));
    p.setBrush(QColor(0x00, 0xd0, 0x00));
    p.drawEllipse(QPointF(47, 19), 4.5, 4.5);
    return pixmap;
}

} // namespace

QIcon program_icon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addPixmap(draw(size));
    return icon;
}

} // namespace kw
