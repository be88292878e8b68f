// The connect and disconnect sequences of the panel window: the panel connection's
// own, with the window's controls set after them. Every device failure is one line in
// the log; nothing here shows a message box.
#include "memory/Panel_connection.hpp"
#include "panel/TForm_wel.hpp"
#include "panel/TForm_wel_texts.hpp"
#include "platform/Clock.hpp"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace kw {

namespace {

// Marks a sequence as running for its whole extent, however it ends.
class Sequence_scope {
public:
    Sequence_scope(bool& running, std::function<void()> ended) : ended_(std::move(ended)) { running = true; }
    ~Sequence_scope() { ended_(); }
    Sequence_scope(const Sequence_scope&) = delete;
    Sequence_scope& operator=(const Sequence_scope&) = delete;

private:
    std::function<void()> ended_;
};

} // namespace

Panel_connection::Hooks TForm_wel::connection_hooks()
{
    return {.log = [this](const std::string& line) { log(QString::fromStdString(line)); },
            .let_events_run = [this] { let_events_run(); },
            .wait = [this](std::uint32_t ms) { wait_letting_events(ms); }};
}

// --- connect --------------------------------------------------------------------------------

void TForm_wel::connect_sequence()
{
    Sequence_scope scope(sequence_running_, [this] { sequence_ended(); });
    connection_->connect(password_text().toStdString());
    if (connection_->connected())
        show_addresses(connection_->addresses());
    if (connection_->locked()) {
        Button_disconnect->setEnabled(true);
        Button_connect->setEnabled(false);
        Timer_config_time->start();
        seconds_left_ = countdown_seconds;
    }
    // Whatever connection is left can always be ended.
    Button_disconnect->setEnabled(connection_->has_connection());
}

void TForm_wel::show_addresses(const std::vector<int>& addresses)
{
    ComboBox_adr->clear();
    for (int address : addresses)
        ComboBox_adr->addItem(QString::number(address));
    ComboBox_adr->setCurrentIndex(addresses.empty() ? -1 : 0);
}

// --- disconnect ------------------------------------------------------------------------------

void TForm_wel::disconnect_sequence()
{
    if (!connection_->has_connection())
        return;
    Sequence_scope scope(sequence_running_, [this] { sequence_ended(); });
    const Panel_connection::Ending ending = connection_->disconnect();
    if (ending == Panel_connection::Ending::no_protocol)
        return;
    if (ending == Panel_connection::Ending::scan_restarted)
        Timer_config_time->stop();
    Button_disconnect->setEnabled(false);
    Button_connect->setEnabled(true);
}

// One plain wait, then the events that arrived during it; nested sequences are
// refused by the running flag, not by keeping events out.
void TForm_wel::wait_letting_events(std::uint32_t ms)
{
    services_.clock.sleep_ms(ms);
    let_events_run();
}

} // namespace kw
