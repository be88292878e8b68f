#include "app/Text_fit.hpp"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QWidget>

namespace kw {

namespace {

// A push button's caption against the room its frame leaves (its size hint adds a
// padding that a narrow strip button does without).
QSize push_button_need(const QPushButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const QRect room = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    const QSize text = button.fontMetrics().size(Qt::TextShowMnemonic, button.text());
    return {text.width() + button.width() - room.width(), text.height() + button.height() - room.height()};
}

// The size the widget's text asks for, at the widget's present width when it wraps.
QSize needed_size(const QWidget& widget)
{
    const auto* push = qobject_cast<const QPushButton*>(&widget);
    if (push && !widget.hasHeightForWidth() && push->icon().isNull())
        return push_button_need(*push);
    if (const auto* tool = qobject_cast<const QToolButton*>(&widget); tool && tool->icon().isNull()) {
        const int frame = 2 * tool->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tool);
        return tool->fontMetrics().size(Qt::TextShowMnemonic, tool->text()) + QSize(frame, frame);
    }
    if (!widget.hasHeightForWidth())
        return widget.sizeHint();
    // A wrapping text needs its height at this width, and room for its longest word.
    int width = widget.minimumSizeHint().width();
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        const QRect room = label->contentsRect();
        const QRect text = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                                             Qt::TextWordWrap, label->text());
        width = text.width() + widget.width() - room.width();
    }
    return {width, widget.heightForWidth(widget.width())};
}

QString name_of(const QWidget& widget)
{
    return widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className()) : widget.objectName();
}

QString describe(const QWidget& widget, const QString& text, const QSize& needed)
{
    return QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
        .arg(name_of(widget), text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(widget.width())
        .arg(widget.height());
}

// Shown in root's own window (a window parented to it, such as a dialog, is its own).
bool shown(const QWidget& widget, const QWidget& root)
{
    return widget.window() == root.window() && widget.isVisibleTo(&root) && !widget.size().isEmpty();
}

// The first ancestor up to root that cuts the widget off: it reaches past its edge
// (past the side of a scrolled page; its length scrolls).
const QWidget* clipping_ancestor(const QWidget& widget, const QWidget& root)
{
    bool scrolled = false; // inside a scrolled page: up and down is its scrolling
    for (const QWidget* ancestor = widget.parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        const QRect r(widget.mapTo(ancestor, QPoint(0, 0)), widget.size());
        const QRect edge = ancestor->rect();
        scrolled = scrolled || qobject_cast<const QAbstractScrollArea*>(ancestor->parentWidget()) != nullptr;
        const bool inside = r.left() >= edge.left() && r.right() <= edge.right()
            && (scrolled || (r.top() >= edge.top() && r.bottom() <= edge.bottom()));
        if (!inside)
            return ancestor;
        if (ancestor == &root)
            break;
    }
    return nullptr;
}

} // namespace

QStringList cut_texts(const QWidget& root)
{
    QStringList cut;
    auto check = [&](const QWidget& widget, const QString& text) {
        if (text.isEmpty() || !shown(widget, root))
            return;
        const QSize needed = needed_size(widget);
        if (needed.width() > widget.width() || needed.height() > widget.height())
            cut << describe(widget, text, needed);
        else if (const QWidget* edge = clipping_ancestor(widget, root))
            cut << describe(widget, text, needed) + QStringLiteral(", reaches past %1").arg(name_of(*edge));
    };
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (label->textFormat() != Qt::RichText)
            check(*label, label->text());
    }
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>())
        check(*button, button->text());
    return cut;
}

} // namespace kw
