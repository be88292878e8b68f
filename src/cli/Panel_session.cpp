/*
 * Runs the panel connection over HID without a window. connect builds a fresh accessor, opens the
 * module, logs its identity, checks the password, starts a scan, waits, reads which loop addresses
 * answered and locks scanning. disconnect switches the line voltage off, waits, powers it again,
 * restarts scanning and drops the accessor. The existence of accessor_ marks whether a disconnect
 * has anything to end, while connected_, locked_, addresses_ and failure_ record how far connect
 * got. Every step reports through the Log callback.
 */
#include "cli/Panel_session.hpp"

#include "memory/USB_protocol_version.hpp"
#include "platform/Debug_log.hpp"

namespace kw::cli {

namespace {

constexpr const char* separator = ", ";

// The panel road writes nothing to the window's debug pane; anything that arrives
// goes to the debug log.
class Debug_log_view final : public Protocol_debug_view {
public:
    // Prefixes each debug line so its origin can be told apart in the shared debug log.
    void append(const std::string& line) override { Debug_log::write("[WEL] " + line); }
};

} // namespace

Panel_session::Panel_session(Hid_platform& platform, Clock& clock, Log log)
    : platform_(platform), clock_(clock), log_(std::move(log)), debug_view_(std::make_unique<Debug_log_view>())
{
    select_protocol_version(Protocol_version::parse(panel_protocol_version));
}

Panel_session::~Panel_session() = default;

// Returns false so a caller can log, record and fail in one expression.
bool Panel_session::fail(const std::string& line)
{
    log(line);
    failure_ = line;
    return false;
}

bool Panel_session::connect(const std::string& password)
{
    // Each connect replaces any previous accessor without running disconnect, and clears the state
    // of the last attempt.
    accessor_ = std::make_unique<MSP430_bootloader_WEL>(debug_view_.get(), platform_, clock_);
    connected_ = locked_ = false;
    addresses_.clear();
    failure_.clear();
    USB_protocol& protocol = *accessor_->protocol();

    log("Wyszukowanie LNK36...");
    // On failure the accessor is dropped, so has_connection() reports nothing to disconnect.
    if (!protocol.open_module()) {
        fail("Błąd podczas komunikacji z LNK36");
        accessor_.reset();
        return false;
    }
    log("OK! Połączono z urządzeniem interfejsu HID!");
    // Identification only chooses log lines; an unknown module does not stop the connect.
    identify_module(protocol);
    if (!accessor_->check_password(password)) {
        fail("Błędne hasło WEL36 lub brak łączności z WEL36 ");
        accessor_.reset();
        return false;
    }
    log("Hasło konfiguracyjne WEL36 OK");
    log("Wyszukowanie podłączonych adresów...");
    // A failed scan start is only logged; reading the result is still attempted.
    if (protocol.start_scan(scan_argument))
        log("Uruchomienie skanowania WEL36 OK");
    else
        log("Błąd przy próbie uruchomienie skanu w WEL36!");
    read_scan(protocol);
    lock_scan(protocol);
    // A locked panel keeps its connection even without a scan result, so that the
    // disconnect can give the panel its scanning back.
    if (!accessor_->is_open() && !locked_)
        accessor_.reset();
    // True only when read_scan succeeded, whether or not the lock succeeded.
    return connected_;
}

void Panel_session::identify_module(USB_protocol& protocol)
{
    if (protocol.vid_text() == "ABCD")
        log("Połączono z urządzeniem USB ORB");
    if (protocol.pid_text() == "0003")
        log("Wykryto urządzenie seri TARN/TORV/LNK/TELK");
    else
        log("Uwaga! Nieznane ID urządzenia!");
    log("Rewizja: " + protocol.revision_text());
    log("Producent: " + protocol.manufacturer_text());
    log("Kod produktu: " + protocol.product_text());
    const std::string product = protocol.product_text();
    if (product.find("TORV") != std::string::npos || product.find("LNK") != std::string::npos)
        log("OK podłączono urządzenie TORV/LNK");
    else
        log("Uwaga! Nie podłączono urządzenia TORV/LNK!");
}

void Panel_session::read_scan(USB_protocol& protocol)
{
    log("Oczekiwanie na odpowiedź adresów...");
    // Gives the panel scan_wait_ms (1000 ms) to finish scanning before the result is read.
    clock_.sleep_ms(scan_wait_ms);
    Loop_presence present{};
    if (!protocol.read_scan_result(present)) {
        fail("Błąd podczas odczytu wyniku skanowania!");
        return;
    }
    log("Odczyt wyniku skanowania OK");
    std::string line = "ADRESY: ";
    // Each present slot adds its index in ascending order, with the separator before all but the
    // first. Slots 2 and 5 present give "ADRESY: 2, 5" and addresses_ {2, 5}.
    for (int a = 0; a < int(present.size()); ++a) {
        if (!present[std::size_t(a)])
            continue;
        if (!addresses_.empty())
            line += separator;
        addresses_.push_back(a);
        line += std::to_string(a);
    }
    log(line);
    // The accessor is marked ready and connected_ set only after a successful read.
    accessor_->mark_ready();
    connected_ = true;
    log("Połączenie ustawnowione. Proszę wybra czujkę do edycji");
}

void Panel_session::lock_scan(USB_protocol& protocol)
{
    log("Blokowanie skanowania...");
    // locked_ is set only on success; a failed lock is logged but not stored in failure_.
    if (protocol.scan_lock(scan_lock_argument)) {
        log("Blokada skanowania OK");
        locked_ = true;
    } else {
        log("Błąd podczas blokady skanowania");
    }
}

void Panel_session::select(int address)
{
    if (accessor_)
        accessor_->set_detector_address(address);
    log("Wybrano adres: " + std::to_string(address));
}

bool Panel_session::reset_line(USB_protocol& protocol)
{
    log("Połączenie LNK36 OK");
    log("Resetowanie linii...");
    if (!protocol.set_line_voltage(line_off, line_off)) {
        log("Błąd resetowania linii!");
        return false;
    }
    log("Reset linii OK");
    log("Oczekiwanie na ponowne włączenie...");
    // Waits reset_seconds one-second steps with the line off. The "z 10" in the log text is
    // literal and does not follow reset_seconds.
    for (int n = 1; n <= reset_seconds; ++n) {
        log(std::to_string(n) + " s z 10");
        clock_.sleep_ms(second_ms);
    }
    log("Włączanie domyślnego napięcia...");
    // Either voltage failure returns false, so disconnect skips restarting the scan.
    if (!protocol.set_line_voltage(line_default, line_default)) {
        log("Błąd zasilania linii!");
        return false;
    }
    return true;
}

void Panel_session::disconnect()
{
    // Without an accessor, nothing is logged and no state is changed.
    if (!accessor_)
        return;
    USB_protocol* protocol = accessor_->protocol();
    if (!protocol) {
        log("Błąd modułu USB!");
        return;
    }
    log("Wyszukowanie LNK36...");
    // Short-circuits, so the line is reset only if the module opened, and the scan restarts only
    // after both steps succeed.
    if (protocol->open_module() && reset_line(*protocol)) {
        log("Napięcie linii OK");
        log("Uruchomienie skanowania...");
        if (protocol->start_scan(scan_argument))
            log("Start skanowania OK");
        else
            log("WEL36 start scan ERROR");
    }
    // The accessor and flags are cleared whatever the steps above gave; addresses_ keeps the last
    // scan.
    accessor_.reset();
    connected_ = locked_ = false;
}

} // namespace kw::cli
