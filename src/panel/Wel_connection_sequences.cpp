// The connect and disconnect sequences of the panel window. Every device failure is
// one line in the log; nothing here shows a message box.
#include "memory/MSP430_bootloader_WEL.hpp"
#include "panel/Debug_pane.hpp"
#include "panel/Wel_connection.hpp"
#include "panel/Wel_texts.hpp"
#include "platform/Clock.hpp"

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace kw {

namespace {

// Compared against the module's identity strings in log_identity, where they only choose which log
// lines appear.
constexpr const char* torv_mark = "TORV";
constexpr const char* lnk_mark = "LNK";
constexpr const char* orb_vendor = "ABCD";
constexpr const char* lnk36_product = "0003";

// Marks a sequence as running for its whole extent, however it ends.
class Sequence_scope {
public:
    // The constructor raises the flag, and the destructor always runs the callback, whether the
    // scope ends by return or by an exception.
    Sequence_scope(bool& running, std::function<void()> ended) : ended_(std::move(ended)) { running = true; }
    ~Sequence_scope() { ended_(); }
    // Not copyable, so the ending callback runs exactly once per scope.
    Sequence_scope(const Sequence_scope&) = delete;
    Sequence_scope& operator=(const Sequence_scope&) = delete;

private:
    std::function<void()> ended_;
};

} // namespace

// --- connect --------------------------------------------------------------------------------

void TForm_wel::connect_sequence()
{
    Sequence_scope scope(sequence_running_, [this] { sequence_ended(); });
    // The old accessor is destroyed before the new one is built, so two accessors never hold the
    // module at once.
    accessor_.reset();
    accessor_ = std::make_unique<MSP430_bootloader_WEL>(RichEdit_debug, services_.platform, services_.clock);
    connected_ = false;
    const bool locked = connect_steps(*accessor_->protocol());
    // A locked panel does not scan its loop until a disconnect restarts it, so the
    // accessor stays for that disconnect even when the scan result could not be read.
    if (!accessor_->is_open() && !locked)
        accessor_.reset();
    // Whatever connection is left can always be ended.
    Button_disconnect->setEnabled(accessor_ != nullptr);
}

// Open, identify, check the password, start the scan, wait, read the result, then lock. Only a
// failed open or a wrong password end the steps early, with false. A failed scan start or scan
// read is only logged, and the lock is still tried.
bool TForm_wel::connect_steps(USB_protocol& protocol)
{
    log(wel_text::searching);
    if (!protocol.open_module()) {
        log(wel_text::module_error);
        return false;
    }
    log(wel_text::hid_ok);
    log_identity(protocol);

    if (!accessor_->check_password(password_text().toStdString())) {
        log(wel_text::password_wrong);
        return false;
    }
    log(wel_text::password_ok);
    log(wel_text::searching_addresses);
    log(protocol.start_scan(scan_start_value) ? wel_text::scan_started : wel_text::scan_start_failed);

    log(wel_text::waiting_for_addresses);
    // Events run once and then the thread sleeps the whole scan_result_wait_ms, so the window does
    // not respond during that wait.
    let_events_run();
    services_.clock.sleep_ms(scan_result_wait_ms);
    read_scan_result(protocol);

    bool locked = false;
    lock_scanning(protocol, locked);
    return locked;
}

// Informative only: whatever the module tells, the sequence goes on.
void TForm_wel::log_identity(const USB_protocol& protocol)
{
    // A vendor mismatch logs nothing; only a match gets a line.
    if (protocol.vid_text() == orb_vendor)
        log(wel_text::vendor_ok);
    log(protocol.pid_text() == lnk36_product ? wel_text::product_known : wel_text::product_unknown);
    log(QString::fromUtf8(wel_text::revision) + QString::fromStdString(protocol.revision_text()));
    log(QString::fromUtf8(wel_text::manufacturer) + QString::fromStdString(protocol.manufacturer_text()));
    const std::string product = protocol.product_text();
    log(QString::fromUtf8(wel_text::product) + QString::fromStdString(product));
    const bool torv_lnk = product.find(torv_mark) != std::string::npos || product.find(lnk_mark) != std::string::npos;
    log(torv_lnk ? wel_text::torv_lnk_ok : wel_text::torv_lnk_missing);
}

// The presence table is indexed by loop address. For example, entries 3 and 7 set give items "3"
// and "7", with "3" chosen. Only a successful read marks the accessor ready and sets connected_.
void TForm_wel::read_scan_result(USB_protocol& protocol)
{
    Loop_presence present{};
    if (!protocol.read_scan_result(present)) {
        log(wel_text::scan_read_failed);
        return;
    }
    log(wel_text::scan_read_ok);
    ComboBox_adr->clear();
    QStringList found;
    for (std::size_t address = 0; address < present.size(); ++address) {
        if (present[address])
            found << QString::number(address);
    }
    ComboBox_adr->addItems(found);
    log(QString::fromUtf8(wel_text::addresses) + found.join(QString::fromUtf8(wel_text::address_separator)));
    ComboBox_adr->setCurrentIndex(found.isEmpty() ? -1 : 0);
    accessor_->mark_ready();
    connected_ = true;
    log(wel_text::connected);
}

void TForm_wel::lock_scanning(USB_protocol& protocol, bool& locked)
{
    log(wel_text::locking);
    locked = protocol.scan_lock(scan_lock_value);
    if (!locked) {
        log(wel_text::lock_failed);
        return;
    }
    log(wel_text::lock_ok);
    Button_disconnect->setEnabled(true);
    Button_connect->setEnabled(false);
    Timer_config_time->start();
    // The count is reset after the start. That is harmless, because the first timeout can only
    // come later, through the event loop.
    seconds_left_ = countdown_seconds;
}

// --- disconnect ------------------------------------------------------------------------------

void TForm_wel::disconnect_sequence()
{
    // Without an accessor there is nothing to end. Without a protocol the failure is logged but
    // the accessor is kept, and no scope is opened, so the running flag is left as it was.
    if (!accessor_)
        return;
    USB_protocol* protocol = accessor_->protocol();
    if (!protocol) {
        log(wel_text::no_protocol);
        return;
    }
    Sequence_scope scope(sequence_running_, [this] { sequence_ended(); });
    // Whatever step disconnect_steps stops at, the buttons are swapped back and the accessor and
    // connected state are dropped.
    disconnect_steps(*protocol);
    Button_disconnect->setEnabled(false);
    Button_connect->setEnabled(true);
    accessor_.reset();
    connected_ = false;
}

// Switches the line off, waits repower_wait_steps times repower_wait_step_ms, powers it back on
// and restarts the scan. Each failure is logged and ends the steps, except a failed open, which
// returns silently. The countdown stops only when the restart succeeds.
void TForm_wel::disconnect_steps(USB_protocol& protocol)
{
    log(wel_text::searching);
    if (!protocol.open_module())
        return;
    log(wel_text::module_ok);
    log(wel_text::resetting_line);
    if (!protocol.set_line_voltage(line_off_voltage, line_off_voltage)) {
        log(wel_text::reset_failed);
        return;
    }
    log(wel_text::reset_ok);
    log(wel_text::waiting_for_power);
    for (int step = 1; step <= repower_wait_steps; ++step) {
        log(QString::number(step) + QString::fromUtf8(wel_text::seconds_of_ten));
        wait_letting_events(repower_wait_step_ms);
    }
    log(wel_text::powering);
    if (!protocol.set_line_voltage(default_line_voltage, default_line_voltage)) {
        log(wel_text::power_failed);
        return;
    }
    log(wel_text::power_ok);
    log(wel_text::restarting_scan);
    if (protocol.start_scan(scan_start_value)) {
        log(wel_text::restart_ok);
        Timer_config_time->stop();
    } else {
        log(wel_text::restart_failed);
    }
}

// Waits the whole span on the clock, letting events through between short slices.
void TForm_wel::wait_letting_events(std::uint32_t ms)
{
    // Needs responsive_slice_ms above zero, or ms never shrinks. For example, 2500 ms with 1000-ms
    // slices sleeps 1000, 1000 and 500, with events after each slice; 0 ms does nothing.
    while (ms > 0) {
        const std::uint32_t slice = std::min(ms, responsive_slice_ms);
        services_.clock.sleep_ms(slice);
        ms -= slice;
        let_events_run();
    }
}

} // namespace kw
