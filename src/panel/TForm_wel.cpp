/*
 * Guards the panel window's requests: each button, the countdown and a close first ask must_wait,
 * which turns them away while a connect or disconnect sequence runs or a main-window command may
 * hold the lent accessor. The window lends its Panel_connection's accessor through
 * Panel_access_provider and disables the address choice while a command uses it. A close asks the
 * operator, runs the disconnect sequence with closing_ set, then restarts the main window's
 * monitor. A close turned away during a sequence is remembered and replayed by sequence_ended.
 */
#include "panel/TForm_wel.hpp"

#include "widgets/Dialogs.hpp"
#include "panel/Debug_pane.hpp"
#include "panel/TForm_wel_texts.hpp"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace kw {

TForm_wel::TForm_wel(Panel_window_services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services))
{
    build();
    connect_handlers();
    connection_ = std::make_unique<Panel_connection>(services_.platform, services_.clock, services_.context, RichEdit_debug,
                                                     connection_hooks());
}

TForm_wel::~TForm_wel() = default;

bool TForm_wel::panel_connected() const
{
    // While a sequence runs the panel is in no state to carry a command.
    return connection_->connected() && connection_->has_connection() && !sequence_running_;
}

MSP430_bootloader* TForm_wel::panel_accessor()
{
    return connection_->accessor();
}

void TForm_wel::accessor_in_use(bool in_use)
{
    ComboBox_adr->setEnabled(!in_use);
    Button_edit->setEnabled(!in_use);
}

QString TForm_wel::password_text() const
{
    // Example: "12" becomes "12" plus two blanks; a longer text is cut to its first four
    // characters.
    return medt_check_password->text().leftJustified(password_length, QLatin1Char(' '), true);
}

QStringList TForm_wel::log_lines() const
{
    const QString text = Memo_log->toPlainText();
    // An empty log gives no lines rather than one empty line.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TForm_wel::log(const QString& line)
{
    Memo_log->appendPlainText(line);
}

void TForm_wel::log(const char* utf8_line)
{
    log(QString::fromUtf8(utf8_line));
}

void TForm_wel::let_events_run()
{
    QCoreApplication::processEvents();
}

bool TForm_wel::must_wait() const
{
    if (sequence_running_)
        return true;
    // A main-window command took the accessor while connected and may still hold it.
    return connection_->connected() && services_.host_busy && services_.host_busy();
}

void TForm_wel::Button_connectClick()
{
    if (must_wait())
        return;
    connect_sequence();
}

void TForm_wel::Button_disconnectClick()
{
    if (must_wait())
        return;
    disconnect_sequence();
}

void TForm_wel::Button_editClick()
{
    if (must_wait())
        return;
    const QString text = ComboBox_adr->currentText();
    if (text.isEmpty()) {
        services_.dialogs.message(QString::fromUtf8(wel_text::choose_address));
        return;
    }
    bool number = false;
    const int address = text.toInt(&number);
    // Text that is not a number selects address 0.
    selected_address_ = number ? address : 0;
    connection_->select(selected_address_);
    if (services_.select_comm_address)
        services_.select_comm_address(selected_address_);
}

void TForm_wel::Timer_config_timeTimer()
{
    // Reaching zero on this tick disconnects on the same tick when nothing must wait.
    if (seconds_left_ > 0) {
        --seconds_left_;
        Label_sec->setText(QString::number(seconds_left_) + QLatin1Char('s'));
    }
    if (seconds_left_ != 0)
        return;
    // Busy: the timer keeps running, so the next tick ends the connection.
    if (must_wait())
        return;
    Timer_config_time->stop();
    disconnect_sequence();
}

void TForm_wel::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->ignore(); // the close's own disconnect is still running
        return;
    }
    if (must_wait()) {
        // Close once the sequence has ended; a main-window command must finish first.
        close_pending_ = sequence_running_;
        event->ignore();
        return;
    }
    if (!services_.dialogs.titled_question(windowTitle(), QString::fromUtf8(wel_text::close_question))) {
        event->ignore();
        return;
    }
    // Close requests arriving during this disconnect meet the closing_ check above and are
    // ignored.
    closing_ = true;
    disconnect_sequence();
    closing_ = false;
    if (services_.restart_monitor)
        services_.restart_monitor();
    event->accept();
}

void TForm_wel::sequence_ended()
{
    sequence_running_ = false;
    if (close_pending_ && !closing_) {
        close_pending_ = false;
        // Queued, so the close runs after the current call returns rather than inside it.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

} // namespace kw
