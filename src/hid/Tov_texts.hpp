/*
 * Holds only constant log strings and no code. There is a separator rule, two connection-error
 * lines that tell the USB side from the module side, a progress line for each read or write, and
 * labels for lists and counts.
 */
#pragma once

// What the loop-module window writes to its log, word for word.
namespace kw::tov_text {

inline constexpr const char* separator = "----------------------------------------------------";
inline constexpr const char* usb_side_error = "Błąd połączenia z modułem TOV (problem po stronie USB)";
inline constexpr const char* module_side_error = "Błąd połączenia z modułem TOV (problem po stronie modułu TOV)";
inline constexpr const char* ok = "OK";

inline constexpr const char* reading_present = "Odczyt adresów obecnych...";
inline constexpr const char* reading_in_system = "Odczyt adresów \"w systemie\"...";
inline constexpr const char* writing_in_system = "Zapis adresów \"w systemie\"...";
inline constexpr const char* reading_options = "Odczyt opcji TOV39...";
inline constexpr const char* writing_options = "Zapis opcji TOV39...";

// These labels end in ": " so a value can be appended directly, for example the label followed by
// "3, 7, 12" built with list_separator.
inline constexpr const char* present = "Adresy obecne: ";
inline constexpr const char* in_system = "Adresy w systemie: ";
inline constexpr const char* sum = "Suma: ";
inline constexpr const char* list_separator = ", ";

// The two count labels have the same form: the label, then a number.
inline constexpr const char* selected = "Zaznaczonych: ";
inline constexpr const char* checked = "Wybranych: ";

} // namespace kw::tov_text
