/*
 * Measures and paints check boxes and radio buttons whose caption is word-wrapped beside the
 * style's indicator. The size functions share the indicator metrics and one word-wrap text
 * measurement, so the height given for a width matches what paint draws in it. Paint draws the
 * indicator level with the first caption line, then the caption in the remaining width, then a
 * focus frame around the drawn text.
 */
#include "widgets/Wrapping_buttons.hpp"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace kw::wrapping {

namespace {

constexpr int text_flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
// The minimum hint caps the caption's width at this, so a long caption wraps instead of forcing a
// wide page.
constexpr int minimum_text_width = 160;

QStyleOptionButton option_of(const QAbstractButton& button, bool radio)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    // Only isChecked is read, so a partly checked tristate box is painted as off.
    option.state |= button.isChecked() ? QStyle::State_On : QStyle::State_Off;
    if (button.isDown())
        option.state |= QStyle::State_Sunken;
    (void)radio;
    return option;
}

int indicator_width(const QAbstractButton& button, bool radio)
{
    const QStyle* style = button.style();
    const auto metric = radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth;
    const auto spacing = radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing;
    // Indicator plus the gap to the caption; paint starts the text at this same offset.
    return style->pixelMetric(metric, nullptr, &button) + style->pixelMetric(spacing, nullptr, &button);
}

int indicator_height(const QAbstractButton& button, bool radio)
{
    const auto metric = radio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight;
    return button.style()->pixelMetric(metric, nullptr, &button);
}

int text_height(const QAbstractButton& button, int text_width)
{
    // The very tall rectangle leaves only the width to limit the lines; qMax keeps that width at
    // least 1 when the button is narrower than its indicator.
    const QRect r = button.fontMetrics().boundingRect(QRect(0, 0, qMax(1, text_width), 100000), text_flags,
                                                      button.text());
    return r.height();
}

} // namespace

int height_for_width(const QAbstractButton& button, bool radio, int width)
{
    const int text_width = width - indicator_width(button, radio) - 2;
    // Example: an indicator 13 high beside a caption that wraps to two 15-pixel lines gives
    // qMax(13, 30) + 3 = 33.
    return qMax(indicator_height(button, radio), text_height(button, text_width)) + 3;
}

QSize size_hint(const QAbstractButton& button, bool radio)
{
    const int one_line = button.fontMetrics().horizontalAdvance(button.text());
    // The extra 4 pixels leave the caption room for one line, so the preferred height is that of a
    // single line.
    const int width = indicator_width(button, radio) + one_line + 4;
    return {width, height_for_width(button, radio, width)};
}

QSize minimum_size_hint(const QAbstractButton& button, bool radio)
{
    const int one_line = button.fontMetrics().horizontalAdvance(button.text());
    // Example: a caption 400 pixels long on one line gives the indicator width plus 160; a
    // 100-pixel caption gives the indicator width plus 104.
    const int width = indicator_width(button, radio) + qMin(one_line + 4, minimum_text_width);
    return {width, height_for_width(button, radio, width)};
}

void paint(QAbstractButton& button, bool radio)
{
    QStylePainter painter(&button);
    QStyleOptionButton option = option_of(button, radio);
    const auto element = radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator;
    QStyleOptionButton indicator = option;
    indicator.rect = button.style()->subElementRect(element, &option, &button);
    // Level with the first line of the caption.
    const int line = button.fontMetrics().height();
    // Example: line height 17 and indicator height 13 give a top of 1 + 2 = 3; qMax keeps a taller
    // indicator from going above the button's top.
    indicator.rect.moveTop(qMax(0, 1 + (line - indicator.rect.height()) / 2));
    painter.drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, indicator);

    const QRect text_rect = button.rect().adjusted(indicator_width(button, radio), 1, 0, 0);
    const QPalette::ColorGroup group = button.isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(button.palette().color(group, QPalette::WindowText));
    painter.drawText(text_rect, text_flags, button.text());
    if (button.hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(&button);
        // The frame wraps the text actually drawn, widened by one pixel on each side, not the
        // whole button.
        focus.rect = painter.boundingRect(text_rect, text_flags, button.text()).adjusted(-1, 0, 1, 0);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace kw::wrapping
