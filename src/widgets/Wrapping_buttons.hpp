#pragma once
#include <QCheckBox>
#include <QRadioButton>

namespace kw {

// Check boxes and radio buttons whose caption wraps onto further lines when the
// page is narrow, so every word of a long Polish caption stays visible.
namespace wrapping {
int height_for_width(const QAbstractButton& button, bool radio, int width);
QSize size_hint(const QAbstractButton& button, bool radio);
QSize minimum_size_hint(const QAbstractButton& button, bool radio);
void paint(QAbstractButton& button, bool radio);
} // namespace wrapping

template <class Base, bool radio>
class Wrapping_button final : public Base {
public:
    explicit Wrapping_button(const QString& text, QWidget* parent = nullptr) : Base(text, parent)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        this->setSizePolicy(policy);
    }
    QSize sizeHint() const override { return wrapping::size_hint(*this, radio); }
    QSize minimumSizeHint() const override { return wrapping::minimum_size_hint(*this, radio); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return wrapping::height_for_width(*this, radio, width); }

protected:
    void paintEvent(QPaintEvent*) override { wrapping::paint(*this, radio); }
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
};

using Wrapping_check_box = Wrapping_button<QCheckBox, false>;
using Wrapping_radio_button = Wrapping_button<QRadioButton, true>;

} // namespace kw
