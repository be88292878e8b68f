// Production records kept in the history and the production report made from them.
#include "history/History.hpp"
#include "history/Production_report.hpp"
#include "history/Production_visit.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

namespace kw {
namespace {

namespace fs = std::filesystem;

// Fixture that skips every test when the build has no history database. The folder name carries
// the process id so parallel test processes get separate files, and any leftover from an earlier
// run is removed first.
class Production_history : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!History_database::available())
            GTEST_SKIP() << "this build keeps no history";
        folder_ = fs::temp_directory_path() / ("kw-production-history-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Warnings from History are collected so the test can require there were none.
        history = std::make_unique<History>(folder_ / "history.sqlite", "host",
                                            [this](const std::string& w) { warnings_.push_back(w); });
    }
    // The History is destroyed before its folder is removed, so the database file is closed first.
    void TearDown() override
    {
        history.reset();
        fs::remove_all(folder_);
    }

    // Builds a result with a fixed code and production id. address_after is 4 plus the number, so
    // result 2 reports address 6. The ten Seg_c values come back later as the settings JSON in
    // field order.
    Detector_result result(int number, Detector_outcome outcome, std::string message = {})
    {
        Detector_result r;
        r.number = number;
        r.code_text = "0x3e1234";
        r.code_number = 62;
        r.code_value = 4660;
        r.address_before = 0;
        r.address_after = 4 + number;
        r.u0_flash = 300;
        r.production_id = std::array<std::uint16_t, 3>{0x00ab, 0x5a2c, 0x0c1e};
        r.seg_c = Seg_c_values{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        r.outcome = outcome;
        r.message = std::move(message);
        return r;
    }

    fs::path folder_;
    std::vector<std::string> warnings_;
    std::unique_ptr<History> history;
};

TEST_F(Production_history, records_of_a_run_come_back_as_its_report)
{
    // Both runs share a station. The second run is an hour later and has no operator, which is
    // what makes it the latest run.
    const Production_run_info first{"linia-2", "Jan", "20240501T120000.000Z", "1.2.0"};
    const Production_run_info second{"linia-2", "", "20240501T130000.000Z", "1.2.0"};
    Visit a = production_visit(result(1, Detector_outcome::ok), first, 41);
    Visit b = production_visit(result(2, Detector_outcome::failed, "write UR failed 3 times"), first, 42);
    Detector_result unknown = result(1, Detector_outcome::incomplete);
    unknown.code_number = 0;   // never answered its identity
    unknown.production_id.reset(); // nor was its configuration read
    // No sequence number is given for this visit.
    Visit c = production_visit(unknown, second, std::nullopt);
    for (Visit* v : {&a, &b, &c}) {
        history->record(*v);
        // record writes the new row id back into the visit.
        EXPECT_GT(v->id, 0);
    }
    EXPECT_TRUE(warnings_.empty());
    EXPECT_EQ(a.station, "linia-2") << "the run's station names the record";

    Production_report report;
    std::string error;
    // Without a run id, the report takes the latest run, which holds only the incomplete result.
    // Its code_number is 0 and it has no production id, so both the detector and code columns stay
    // empty.
    ASSERT_TRUE(production_report(*history->database(), std::nullopt, report, error)) << error;
    EXPECT_EQ(report.run, second.run_id) << "the latest run without an id";
    ASSERT_EQ(report.rows.size(), 1u);
    EXPECT_EQ(report.rows[0].detector, "");
    EXPECT_EQ(report.rows[0].code, "");
    EXPECT_EQ(report.incomplete, 1);

    ASSERT_TRUE(production_report(*history->database(), first.run_id, report, error)) << error;
    EXPECT_EQ(report.operator_name, "Jan");
    EXPECT_EQ(report.version, "1.2.0");
    EXPECT_EQ(report.passed, 1);
    EXPECT_EQ(report.failed, 1);
    ASSERT_EQ(report.rows.size(), 2u);
    // Row 1 is result 2: sequence 42 as passed in, and address 4 + 2 = 6.
    EXPECT_EQ(report.rows[1].sequence, 42);
    EXPECT_EQ(report.rows[1].address, 6);
    // The three id words are printed as four-digit lowercase hex joined by dashes, for example
    // 0x00ab becomes "00ab".
    EXPECT_EQ(report.rows[1].detector, "00ab-5a2c-0c1e");
    EXPECT_EQ(report.rows[1].code, "0x3e1234");
    EXPECT_EQ(report.rows[1].result, "failed");
    EXPECT_EQ(report.rows[1].message, "write UR failed 3 times");
    // The CSV is a header followed by one row per result in sequence order. An empty message still
    // leaves the trailing comma.
    EXPECT_EQ(production_report_csv(report), "sequence,number,address,detector,code,result,message\n"
                                             "41,1,5,00ab-5a2c-0c1e,0x3e1234,ok,\n"
                                             "42,2,6,00ab-5a2c-0c1e,0x3e1234,failed,write UR failed 3 times\n");

    std::vector<Visit> kept;
    std::string run;
    ASSERT_TRUE(history->database()->production_run(first.run_id, run, kept, error)) << error;
    ASSERT_EQ(kept.size(), 2u);
    // Seg_c values 1 to 10 map to these keys in this exact order.
    EXPECT_EQ(kept[0].production->settings, R"({"f3":1,"a1":2,"a2":3,"f4":4,"ans":5,"alm":6,"sp":7,"hc":8,"f5":9,"st":10})");
    EXPECT_EQ(kept[0].production->address_before, 0);
    // u0_flash is kept as the visit's U0.
    EXPECT_EQ(kept[0].U0, 300);

    // An unknown run id fails with an error message that names the run.
    EXPECT_FALSE(production_report(*history->database(), std::string("none"), report, error));
    EXPECT_EQ(error, "no production run none in the history");
}

} // namespace
} // namespace kw
