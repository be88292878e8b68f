/*
 * Runs the panel's connect and disconnect sequences over the accessor's USB_protocol, writing
 * every step through hooks_.log. connect builds a fresh accessor, opens the module, logs in,
 * starts and reads the loop scan, and locks the scanning. disconnect reopens the module, switches
 * the line off for ten seconds, powers it again and restarts the scan, then drops the accessor.
 * failure_ keeps the line of the last failing step. accessor_ also marks that a disconnect still
 * has something to end.
 */
#include "memory/Panel_connection.hpp"

#include "memory/Panel_connection_texts.hpp"
#include "memory/USB_protocol_version.hpp"

namespace kw {

namespace {
constexpr const char* orb_vendor = "ABCD";
constexpr const char* lnk36_product = "0003";
constexpr const char* torv_mark = "TORV";
constexpr const char* lnk_mark = "LNK";
} // namespace

Panel_connection::Panel_connection(HID_platform& platform, Clock& clock, Context& context,
                                   Protocol_debug_view* debug_view, Hooks hooks)
    : platform_(platform), clock_(clock), context_(context), debug_view_(debug_view), hooks_(std::move(hooks))
{
}

Panel_connection::~Panel_connection() = default;

// Logs the line, keeps it as the failure and returns false, so callers can return fail(...)
// directly.
bool Panel_connection::fail(const std::string& line)
{
    log(line);
    failure_ = line;
    return false;
}

bool Panel_connection::connect(const std::string& password)
{
    // The earlier accessor is dropped first, without the line reset and scan restart that
    // disconnect would do.
    accessor_.reset();
    accessor_ = std::make_unique<MSP430_bootloader_WEL>(debug_view_, platform_, clock_, context_);
    connected_ = locked_ = false;
    addresses_.clear();
    failure_.clear();
    USB_protocol& protocol = *accessor_->protocol();

    log(wel_text::searching);
    // A module that does not open leaves no accessor, so has_connection becomes false.
    if (!protocol.open_module()) {
        fail(wel_text::module_error);
        accessor_.reset();
        return false;
    }
    log(wel_text::hid_ok);
    identify_module(protocol);
    if (!accessor_->check_password(password)) {
        fail(wel_text::password_wrong);
        accessor_.reset();
        return false;
    }
    log(wel_text::password_ok);
    log(wel_text::searching_addresses);
    // A failed scan start is only logged. The scan result is still read, and the lock is still
    // tried after a failed read.
    log(protocol.start_scan(scan_argument) ? wel_text::scan_started : wel_text::scan_start_failed);
    read_scan(protocol);
    lock_scan(protocol);
    // A locked panel does not scan its loop until a disconnect restarts it, so the
    // accessor stays for that disconnect even when the scan result could not be read.
    if (!accessor_->is_open() && !locked_)
        accessor_.reset();
    // Only a scan result that was read counts. A lock that worked without one still returns false.
    return connected_;
}

// Informative only: whatever the module tells, the sequence goes on.
void Panel_connection::identify_module(USB_protocol& protocol)
{
    if (protocol.vid_text() == orb_vendor)
        log(wel_text::vendor_ok);
    log(protocol.pid_text() == lnk36_product ? wel_text::product_known : wel_text::product_unknown);
    log(wel_text::revision + protocol.revision_text());
    log(wel_text::manufacturer + protocol.manufacturer_text());
    const std::string product = protocol.product_text();
    log(wel_text::product + product);
    const bool torv_lnk = product.find(torv_mark) != std::string::npos || product.find(lnk_mark) != std::string::npos;
    log(torv_lnk ? wel_text::torv_lnk_ok : wel_text::torv_lnk_missing);
}

void Panel_connection::read_scan(USB_protocol& protocol)
{
    log(wel_text::waiting_for_addresses);
    if (hooks_.let_events_run)
        hooks_.let_events_run();
    clock_.sleep_ms(scan_wait_ms);
    Loop_presence present{};
    if (!protocol.read_scan_result(present)) {
        fail(wel_text::scan_read_failed);
        return;
    }
    log(wel_text::scan_read_ok);
    std::string line = wel_text::addresses;
    // Each true entry's index is a loop address: entries 3 and 7 give "ADRESY: 3, 7", with the
    // separator only before the second and later entries. With no entries present, the line is
    // just the prefix and the connection still counts as ready.
    for (int a = 0; a < int(present.size()); ++a) {
        if (!present[std::size_t(a)])
            continue;
        if (!addresses_.empty())
            line += wel_text::address_separator;
        addresses_.push_back(a);
        line += std::to_string(a);
    }
    log(line);
    accessor_->mark_ready();
    connected_ = true;
    log(wel_text::connected);
}

void Panel_connection::lock_scan(USB_protocol& protocol)
{
    log(wel_text::locking);
    locked_ = protocol.scan_lock(scan_lock_argument);
    log(locked_ ? wel_text::lock_ok : wel_text::lock_failed);
}

void Panel_connection::select(int address)
{
    // Without an accessor, only the log line is written.
    if (accessor_)
        accessor_->set_detector_address(address);
    log(wel_text::address_chosen + std::to_string(address));
}

bool Panel_connection::reset_line(USB_protocol& protocol)
{
    log(wel_text::module_ok);
    log(wel_text::resetting_line);
    if (!protocol.set_line_voltage(line_off, line_off))
        return fail(wel_text::reset_failed);
    log(wel_text::reset_ok);
    log(wel_text::waiting_for_power);
    // Ten one-second waits, each announced as n followed by seconds_of_ten. When the wait hook is
    // set, it takes the place of the clock's sleep.
    for (int n = 1; n <= reset_seconds; ++n) {
        log(std::to_string(n) + wel_text::seconds_of_ten);
        if (hooks_.wait)
            hooks_.wait(second_ms);
        else
            clock_.sleep_ms(second_ms);
    }
    log(wel_text::powering);
    if (!protocol.set_line_voltage(line_default, line_default))
        return fail(wel_text::power_failed);
    log(wel_text::power_ok);
    return true;
}

bool Panel_connection::restart_scan(USB_protocol& protocol)
{
    log(wel_text::restarting_scan);
    if (!protocol.start_scan(scan_argument))
        return fail(wel_text::restart_failed);
    log(wel_text::restart_ok);
    return true;
}

Panel_connection::Ending Panel_connection::disconnect()
{
    // With no accessor, nothing is touched, failure() included.
    if (!accessor_)
        return Ending::nothing;
    failure_.clear();
    USB_protocol* protocol = accessor_->protocol();
    if (!protocol) {
        fail(wel_text::no_protocol);
        // The accessor stays, so has_connection still reports true.
        return Ending::no_protocol;
    }
    log(wel_text::searching);
    // The window's sequence logs nothing when the module does not open again; the
    // failure still has to say why the panel was left as it was.
    const bool opened = protocol->open_module();
    if (!opened)
        failure_ = wel_text::module_error;
    // Short-circuits: the line is reset only when the module opened, and the scan restarts only
    // when reset and repowering worked. Each failing step has already set failure_ through fail.
    const bool restarted = opened && reset_line(*protocol) && restart_scan(*protocol);
    // From here the accessor and both flags are gone whatever happened. addresses_ keeps the last
    // scan's list until the next connect.
    accessor_.reset();
    connected_ = locked_ = false;
    return restarted ? Ending::scan_restarted : Ending::ended;
}

} // namespace kw
