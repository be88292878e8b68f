#pragma once
#include "history/Production_report.hpp"

#include <filesystem>
#include <string>

namespace kw {

// The production run's report as a PDF: the run, station, operator, program version and
// dates, the counts, and a table of the detectors (sequence, address, production
// identifier, program code, result, message). The file is written whole or not at all.
// Needs a QGuiApplication (fonts); see Gui_for_reports.
bool write_production_pdf(const Production_report& report, const std::filesystem::path& path, std::string& error);

namespace production_report_text {
inline constexpr const char* title = "Raport produkcji";
inline constexpr const char* run = "Uruchomienie: ";
inline constexpr const char* station = "Stanowisko: ";
inline constexpr const char* operator_name = "Operator: ";
inline constexpr const char* version = "Wersja programu: ";
inline constexpr const char* date = "Data: ";
inline constexpr const char* summary = "Dobre: %1   Wadliwe: %2   Niekompletne: %3   Zatrzymane: %4   Razem: %5";
} // namespace production_report_text

} // namespace kw
