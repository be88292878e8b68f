/*
 * Builds a tool window that stays above other windows. It holds a progress bar above a centred,
 * framed info label, laid out vertically as children of the window.
 */
#include "app/TForm_progress.hpp"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kw {

// The Tool and WindowStaysOnTopHint flags make this a small utility window that is kept over the
// main window.
TForm_progress::TForm_progress(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Form_progress"));
    setWindowTitle(QStringLiteral("Komunikacja"));
    auto* layout = new QVBoxLayout(this);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar"));
    info_ = new QLabel(QStringLiteral("info"), this);
    info_->setObjectName(QStringLiteral("Panel_info"));
    info_->setFrameShape(QFrame::StyledPanel);
    info_->setAlignment(Qt::AlignCenter);
    layout->addWidget(bar_);
    layout->addWidget(info_);
    resize(320, 80);
}

} // namespace kw
