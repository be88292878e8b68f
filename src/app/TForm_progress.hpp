#pragma once
#include <QWidget>

class QLabel;
class QProgressBar;

namespace kw {

// The small always-on-top "Komunikacja" window with a progress bar and an info
// line. It is built at start and kept for the whole run; no command shows it.
class TForm_progress final : public QWidget {
    Q_OBJECT
public:
    explicit TForm_progress(QWidget* parent = nullptr);

    QProgressBar* progress_bar() const { return bar_; }
    QLabel* info() const { return info_; }

private:
    QProgressBar* bar_;
    QLabel* info_;
};

} // namespace kw
