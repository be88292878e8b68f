#pragma once
#include <QWidget>

namespace kw {

// The scale above a dirt bar: green, yellow and red thirds.
class Dirt_bands final : public QWidget {
    Q_OBJECT
public:
    explicit Dirt_bands(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kw
