#pragma once
#include "memory/USB_protocol_debug_view.hpp"

#include <QTextEdit>

namespace kw {

// The panel window's debug pane: a read-only rich text view that the panel road is
// handed as its debug sink. Each line it is given becomes one paragraph.
class Debug_pane final : public QTextEdit, public Protocol_debug_view {
    Q_OBJECT
public:
    explicit Debug_pane(QWidget* parent = nullptr);

    using QTextEdit::append;
    void append(const std::string& line) override;
};

} // namespace kw
