#pragma once
#include "history/Survey_report.hpp"

#include <filesystem>
#include <string>

namespace kw {

// The survey report as a PDF: the site, station and date, a table of the detectors
// (address, production identifier, program code, dirt, T1, T2, result, change of dirt
// since the previous visit) and, on a page of its own, a bar chart of dirt per
// address over the dirt bar's warning bands. The file is written whole or not at all.
// Needs a QGuiApplication (fonts); see Gui_for_reports.
bool write_survey_pdf(const Survey_report& report, const std::string& site, const std::filesystem::path& path,
                      std::string& error);

namespace report_text {
inline constexpr const char* title = "Raport przeglądu linii";
inline constexpr const char* chart_title = "Zabrudzenie czujek według adresu [%]";
inline constexpr const char* site = "Obiekt: ";
inline constexpr const char* station = "Stanowisko: ";
inline constexpr const char* date = "Data: ";
inline constexpr const char* full = "Odczyt: pełna konfiguracja";
inline constexpr const char* brief = "Odczyt: skrócony (identyfikator, U0, UR, zabrudzenie, temperatury)";
inline constexpr const char* stopped = "Przegląd przerwany przed ostatnią czujką.";
inline constexpr const char* summary = "Czujek: %1, odczytanych: %2, błędów: %3";
} // namespace report_text

} // namespace kw
