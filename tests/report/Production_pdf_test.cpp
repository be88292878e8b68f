// The production report read back the way a person would see it, through pdftotext.
#include "report/Gui_for_reports.hpp"
#include "report/Production_pdf.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace kw {
namespace {

namespace fs = std::filesystem;

// Runs pdftotext with its output sent to stdout and returns everything it prints; if popen fails
// the text is empty, so every expected find fails and prints it.
std::string pdf_text(const fs::path& pdf)
{
    std::string out;
    if (FILE* pipe = ::popen(("pdftotext -layout '" + pdf.string() + "' -").c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// Every tenth detector fails, so 60 rows give 54 passed and 6 failed; the sequence is 100 plus the
// row number, as the expected row lines assume.
Production_report run_of(int detectors)
{
    Production_report report;
    report.run = "20240501T120000.123Z";
    report.station = "linia-2";
    report.operator_name = "Jan Kowalski";
    report.version = "1.2.0";
    report.started = "2024-05-01T12:00:05.000Z";
    report.finished = "2024-05-01T12:40:00.000Z";
    for (int i = 1; i <= detectors; ++i) {
        Production_row row;
        row.number = i;
        row.sequence = 100 + i;
        row.address = i;
        row.detector = "00ab-5a2c-0c1e";
        row.code = "0x3e1234";
        row.ok = i % 10 != 0;
        row.result = row.ok ? "ok" : "failed";
        row.message = row.ok ? "" : "Zapis UR nie powiódł się";
        (row.ok ? report.passed : report.failed) += 1;
        report.rows.push_back(row);
    }
    return report;
}

class Production_pdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps concurrent test processes out of each other's folders, and the
        // folder is emptied before each test.
        folder = fs::temp_directory_path() / ("kw-production-report-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    Gui_for_reports gui;
};

TEST_F(Production_pdf, shows_the_run_its_counts_and_every_detector_over_pages)
{
    const Production_report report = run_of(60); // more than one page holds
    const fs::path pdf = folder / "production.pdf";
    std::string error;
    ASSERT_TRUE(write_production_pdf(report, pdf, error)) << error;
    std::string text; // pdftotext lays columns out with runs of spaces: one is enough
    // Collapses every run of spaces to one and drops leading spaces, so the expected strings use
    // single spaces between columns.
    for (char c : pdf_text(pdf))
        if (c != ' ' || (!text.empty() && text.back() != ' '))
            text += c;
    for (const char* expected : {"Raport produkcji", "Uruchomienie: 20240501T120000.123Z", "Stanowisko: linia-2",
                                 "Operator: Jan Kowalski", "Wersja programu: 1.2.0",
                                 "Dobre: 54 Wadliwe: 6 Niekompletne: 0 Zatrzymane: 0 Razem: 60", "Wynik Komunikat",
                                 "101 1 1 00ab-5a2c-0c1e 0x3e1234 ok",
                                 "160 60 60 00ab-5a2c-0c1e 0x3e1234 failed Zapis UR nie powiódł się"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// A report that cannot be written leaves nothing behind, and says why.
TEST_F(Production_pdf, a_file_that_cannot_be_written_is_reported)
{
    std::string error;
    // The "missing" subfolder is never created, so the write has to fail.
    EXPECT_FALSE(write_production_pdf(run_of(1), folder / "missing" / "r.pdf", error));
    EXPECT_FALSE(error.empty());
    // The failed write must not have created the folder on its way.
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

} // namespace
} // namespace kw
