// The survey report of a simulated survey, read back the way a person would see it:
// its text through pdftotext, its chart page rendered through pdftoppm.
#include "history/History.hpp"
#include "history/Loop_survey.hpp"
#include "platform/Context.hpp"
#include "report/Gui_for_reports.hpp"
#include "report/Survey_pdf.hpp"
#include "sim/Scene.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kw {
namespace {

namespace fs = std::filesystem;

// Runs the command through the shell and gathers everything it writes to stdout, 4096 bytes at a
// time, until fread returns 0. Stderr is not captured. If popen fails, the result is an empty
// string, so the text checks below then fail on find rather than on a crash.
std::string command_output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// Share of the page's pixels that are not white, from a binary PGM.
double inked_share(const std::string& pgm)
{
    // A binary PGM starts with the magic, width, height and maximum grey value, written as text.
    // The single in.get() then swallows the one whitespace byte after the maximum, so the next
    // byte read is the first pixel.
    std::istringstream in(pgm);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    // -1 marks output that is not a P5 image, for example when pdftoppm is missing. It can never
    // pass the "> 0.05" check made by the caller.
    if (magic != "P5" || width <= 0 || height <= 0)
        return -1;
    const std::string pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    long inked = 0;
    for (unsigned char p : pixels)
        inked += p < 200 ? 1 : 0;
    // A pixel counts as inked when its grey is below 200, so very light antialiasing is ignored.
    // The share is taken over width*height, not over the bytes read. Example: 600 dark pixels in a
    // 100x100 page give 0.06.
    return double(inked) / double(width * height);
}

class Survey_pdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named after the process id so that parallel test processes do not share
        // it. remove_all first clears whatever an earlier process with the same id left there.
        folder = fs::temp_directory_path() / ("kw-report-" + std::to_string(::getpid()));
        // Setting KW_KEEP_REPORT to any value keeps the folder after the test, so the PDF can be
        // opened by hand.
        keep_ = std::getenv("KW_KEEP_REPORT") != nullptr;
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        if (!keep_)
            fs::remove_all(folder);
    }
    bool keep_ = false;

    // Two surveys of the default loop, the second with detector 5 dirtier.
    Survey_report surveyed()
    {
        Scene scene = default_scene();
        // This gives detector 17 a bad CRC on every exchange, in both passes; it becomes the one
        // error row of the report.
        scene.panel->loop[17].faults.bad_crc = 1.0;
        // A single History outlives both passes, so its sqlite file ends up holding two surveys.
        // The dirt change is measured between those two.
        History history(folder / "history.sqlite", "station-7", {});
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1)
                scene.panel->loop[5].dust = 400;
            // Each pass builds a fresh clock, platform and panel connection from the same scene.
            // Only the history and the scene changes carry over between passes.
            Virtual_clock clock;
            Context context;
            Sim_platform platform(clock);
            const Scene_devices devices = build_scene(scene, platform);
            Panel_connection panel(platform, clock, context, nullptr, {.log = [](const std::string&) {}});
            EXPECT_TRUE(panel.connect("1234"));
            Loop_survey(panel, clock, history, false, {}).run();
            panel.disconnect();
        }
        Survey_report report;
        std::string error;
        // With std::nullopt, the test below expects the second survey (id 2) to be picked.
        EXPECT_TRUE(survey_report(*history.database(), std::nullopt, report, error)) << error;
        return report;
    }

    fs::path folder;
    Gui_for_reports gui;
};

TEST_F(Survey_pdf, shows_the_survey_its_detectors_and_a_chart)
{
    const Survey_report report = surveyed();
    // Rows follow detector order, and the test takes rows[1] to be detector 5, as its failure
    // message states.
    ASSERT_EQ(report.rows.size(), 3u);
    EXPECT_EQ(report.survey.id, 2);
    ASSERT_TRUE(report.rows[1].dirt_change);
    EXPECT_GT(*report.rows[1].dirt_change, 0) << "detector 5 got dirtier since the first survey";

    const fs::path pdf = folder / "report.pdf";
    std::string error;
    ASSERT_TRUE(write_survey_pdf(report, "Biurowiec A", pdf, error)) << error;
    // -layout keeps each table row on one text line. That is what lets "\n5 " below find the start
    // of detector 5's row.
    const std::string text = command_output("pdftotext -layout '" + pdf.string() + "' -");
    for (const char* expected : {"Raport przeglądu linii", "Obiekt: Biurowiec A", "Stanowisko: station-7",
                                 "Czujek: 3, odczytanych: 2, błędów: 1", "0x3e1236", "Nie udało się skomunikować z",
                                 "Zabrudzenie czujek według adresu"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // The 200 characters cover the rest of detector 5's row. The dirt change must appear there as
    // a signed number, for example "+12".
    const std::string row_5 = text.substr(text.find("\n5 "), 200);
    EXPECT_NE(row_5.find("+" + std::to_string(*report.rows[1].dirt_change)), std::string::npos) << row_5;

    std::string pages = command_output("pdfinfo '" + pdf.string() + "'");
    // pdfinfo prints a "Pages:" line; the 6 skips that label, and stoi then skips the spaces
    // before the number.
    pages = pages.substr(pages.find("Pages:") + 6, 20);
    EXPECT_EQ(std::stoi(pages), 2) << "the table, then the chart";
    // Only page 2 is rendered, at 30 dpi in grey, and written to stdout as a PGM, which keeps the
    // image small.
    const double chart = inked_share(command_output("pdftoppm -f 2 -l 2 -r 30 -gray '" + pdf.string() + "'"));
    EXPECT_GT(chart, 0.05) << "the chart page has bands and bars on it";
}

// A report that cannot be written leaves nothing behind, and says why.
TEST_F(Survey_pdf, a_file_that_cannot_be_written_is_reported)
{
    Survey_report report;
    std::string error;
    // An empty report is written into a folder that does not exist. The checks then require a
    // message in error and that the missing folder was not created on the way.
    EXPECT_FALSE(write_survey_pdf(report, "", folder / "missing" / "r.pdf", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

} // namespace
} // namespace kw
