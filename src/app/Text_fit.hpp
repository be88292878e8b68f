#pragma once
#include <QStringList>

class QWidget;

namespace kw {

// The texts of a window that do not fit where they are shown: each label and button
// shown under root whose size hint (its height for its width, when its text wraps)
// is larger than its geometry. One line per cut text, naming the widget, its text and
// both sizes; empty when every text is whole.
QStringList cut_texts(const QWidget& root);

} // namespace kw
