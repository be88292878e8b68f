#pragma once
#include <QComboBox>

namespace kw {

// A combo box that tells when its drop-down list closes, so the window can hand
// the keyboard focus back to the page.
class Combo_box final : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void hidePopup() override
    {
        QComboBox::hidePopup();
        emit popup_closed();
    }

signals:
    void popup_closed();
};

} // namespace kw
