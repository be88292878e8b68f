#pragma once
#include "memory/Panel_connection_texts.hpp"

// What the panel connection window asks the operator, word for word; its log lines
// are the connection's own.
namespace kw::wel_text {

inline constexpr const char* choose_address = "Proszę wybrać adres czujki...";
inline constexpr const char* close_question =
    "Zamknięcie okna spowoduje rozłączenie programu z centralą. Czy chcesz kontynuować?";

// The loop survey and the dirt reading of the chosen detector.
inline constexpr const char* survey_button = "Przegląd linii";
inline constexpr const char* survey_full = "Pełny odczyt konfiguracji";
inline constexpr const char* survey_stop = "Zatrzymaj";
inline constexpr const char* read_dust_button = "Odczytaj zabrudzenie";
inline constexpr const char* survey_start = "Przegląd linii: odczyt wszystkich czujek...";
inline constexpr const char* survey_detector = "Czujka %1 (%2 z %3), pozostało około %4 s";
inline constexpr const char* survey_stopped = "Przegląd linii przerwany.";
inline constexpr const char* survey_done = "Przegląd linii zakończony: odczytano %1 z %2 czujek.";
inline constexpr const char* not_connected = "Brak połączenia z centralą.";
inline constexpr const char* dirt_line = "Zabrudzenie czujki %1: %2";
inline constexpr const char* report_button = "Raport PDF...";
inline constexpr const char* report_saved = "Raport zapisano: %1";
inline constexpr const char* report_failed = "Nie zapisano raportu: %1";

} // namespace kw::wel_text
