/*
 * Makes the debug pane a read-only, unwrapped text view with both scroll bars always shown,
 * appending each std::string as one paragraph.
 */
#include "panel/Debug_pane.hpp"

namespace kw {

Debug_pane::Debug_pane(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void Debug_pane::append(const std::string& line)
{
    QTextEdit::append(QString::fromStdString(line));
}

} // namespace kw
