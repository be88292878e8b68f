/*
 * A push button whose caption wraps and whose height follows the width it is given. heightForWidth
 * measures the text in bold inside the width less the margins. paintEvent lets the style draw the
 * frame with no text, then draws the wrapped caption itself. set_chosen switches bold and calls
 * updateGeometry so layouts ask again.
 */
#include "app/Page_button.hpp"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace kw {

namespace {
constexpr int text_flags = Qt::AlignCenter | Qt::TextWordWrap;
constexpr int preferred_width = 150;
} // namespace

Page_button::Page_button(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    // A fixed vertical policy combined with height-for-width lets layouts set the height from the
    // width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void Page_button::set_chosen(bool chosen)
{
    QFont f = font();
    f.setBold(chosen);
    setFont(f);
    updateGeometry();
}

int Page_button::heightForWidth(int width) const
{
    // Measured bold, so choosing a page never changes the panel's layout.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The text box is never narrower than 20. At width 150 the text is wrapped in 138, and the
    // height is the text's height plus 12 plus 4.
    const QRect r = metrics.boundingRect(QRect(0, 0, qMax(20, width - 2 * margin), 10000), text_flags, text());
    return r.height() + 2 * margin + 4;
}

QSize Page_button::sizeHint() const
{
    return {preferred_width, heightForWidth(preferred_width)};
}

QSize Page_button::minimumSizeHint() const
{
    return {80, heightForWidth(preferred_width)};
}

void Page_button::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Without clearing it, the style would also draw the caption on one line.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    // Disabled buttons take their text colour from the Disabled group.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect().adjusted(margin, margin, -margin, -margin), text_flags, text());
}

} // namespace kw
