#pragma once
#include <QColor>
#include <QWidget>

namespace kw {

// The lamp colours of the status circles.
namespace lamp_colour {
inline const QColor grey{128, 128, 128};       // not requested, or runner stopped
inline const QColor red{255, 0, 0};            // missing, or requested and not done
inline const QColor green{0, 128, 0};          // done; dark blink phase of a present device
inline const QColor bright_green{0, 255, 0};   // bright blink phase of a present device
inline const QColor dark_red{128, 0, 0};       // dark blink phase of a missing dongle
inline const QColor orange{255, 128, 0};       // the panel road holds the line
} // namespace lamp_colour

// A status circle with an outline (pen) and a fill (brush) colour.
class Lamp final : public QWidget {
    Q_OBJECT
public:
    explicit Lamp(QWidget* parent = nullptr);

    // Outline and fill together: how every lamp of the program is painted.
    void set_colour(const QColor& colour);
    void set_pen_colour(const QColor& colour);
    void set_brush_colour(const QColor& colour);
    QColor pen_colour() const { return pen_; }
    QColor brush_colour() const { return brush_; }

    QSize sizeHint() const override { return {22, 22}; }
    QSize minimumSizeHint() const override { return {12, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor pen_ = lamp_colour::grey;
    QColor brush_ = lamp_colour::grey;
};

} // namespace kw
