/*
 * Fixed log lines for the panel connection's steps, one per constant. Several are prefixes that
 * the connection completes with module text or a number. module_error also serves as a stored
 * failure line without being logged.
 */
#pragma once

// The log lines of the panel connection's sequences, word for word: the panel window
// shows them and kestrel prints them.
namespace kw::wel_text {

// Logged at the start of both connect and disconnect.
inline constexpr const char* searching = "Wyszukowanie LNK36...";
// connect logs it through fail. disconnect only stores it in failure_ when the module does not
// open again.
inline constexpr const char* module_error = "Błąd podczas komunikacji z LNK36";
inline constexpr const char* hid_ok = "OK! Połączono z urządzeniem interfejsu HID!";
inline constexpr const char* vendor_ok = "Połączono z urządzeniem USB ORB";
inline constexpr const char* product_known = "Wykryto urządzenie seri TARN/TORV/LNK/TELK";
inline constexpr const char* product_unknown = "Uwaga! Nieznane ID urządzenia!";
// These three are followed by the module's revision, manufacturer and product texts.
inline constexpr const char* revision = "Rewizja: ";
inline constexpr const char* manufacturer = "Producent: ";
inline constexpr const char* product = "Kod produktu: ";
inline constexpr const char* torv_lnk_ok = "OK podłączono urządzenie TORV/LNK";
inline constexpr const char* torv_lnk_missing = "Uwaga! Nie podłączono urządzenia TORV/LNK!";
inline constexpr const char* password_wrong = "Błędne hasło WEL36 lub brak łączności z WEL36 ";
inline constexpr const char* password_ok = "Hasło konfiguracyjne WEL36 OK";
inline constexpr const char* searching_addresses = "Wyszukowanie podłączonych adresów...";
inline constexpr const char* scan_started = "Uruchomienie skanowania WEL36 OK";
inline constexpr const char* scan_start_failed = "Błąd przy próbie uruchomienie skanu w WEL36!";
inline constexpr const char* waiting_for_addresses = "Oczekiwanie na odpowiedź adresów...";
inline constexpr const char* scan_read_ok = "Odczyt wyniku skanowania OK";
// Followed by the present loop addresses, joined with the separator below.
inline constexpr const char* addresses = "ADRESY: ";
inline constexpr const char* address_separator = ", ";
inline constexpr const char* connected = "Połączenie ustawnowione. Proszę wybra czujkę do edycji";
inline constexpr const char* scan_read_failed = "Błąd podczas odczytu wyniku skanowania!";
inline constexpr const char* locking = "Blokowanie skanowania...";
inline constexpr const char* lock_ok = "Blokada skanowania OK";
inline constexpr const char* lock_failed = "Błąd podczas blokady skanowania";
// Followed by the selected address in decimal.
inline constexpr const char* address_chosen = "Wybrano adres: ";

inline constexpr const char* no_protocol = "Błąd modułu USB!";
inline constexpr const char* module_ok = "Połączenie LNK36 OK";
inline constexpr const char* resetting_line = "Resetowanie linii...";
inline constexpr const char* reset_failed = "Błąd resetowania linii!";
inline constexpr const char* reset_ok = "Reset linii OK";
inline constexpr const char* waiting_for_power = "Oczekiwanie na ponowne włączenie...";
// Appended to the counter as it runs from 1 to reset_seconds. The 10 in the text matches
// reset_seconds and must change with it.
inline constexpr const char* seconds_of_ten = " s z 10";
inline constexpr const char* powering = "Włączanie domyślnego napięcia...";
inline constexpr const char* power_failed = "Błąd zasilania linii!";
inline constexpr const char* power_ok = "Napięcie linii OK";
inline constexpr const char* restarting_scan = "Uruchomienie skanowania...";
inline constexpr const char* restart_ok = "Start skanowania OK";
// Serves as both the logged line and failure() when the scan cannot be restarted on disconnect.
inline constexpr const char* restart_failed = "WEL36 start scan ERROR";

} // namespace kw::wel_text
