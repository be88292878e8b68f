#pragma once
#include <QPushButton>

namespace kw {

// A left-panel button whose caption wraps over several lines; the button of the
// page shown is drawn bold.
class Page_button final : public QPushButton {
    Q_OBJECT
public:
    explicit Page_button(const QString& text, QWidget* parent = nullptr);

    void set_chosen(bool chosen);
    bool chosen() const { return font().bold(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int margin = 6;
};

} // namespace kw
