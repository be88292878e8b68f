/*
 * Tests History, which records visits and surveys in a file under a station name, and the CSV and
 * JSON export of visits. Each History_file test gets its own temporary folder, emptied before and
 * after the test. Warnings from History are collected through a callback. The tests cover listing
 * visits by detector, by limit and by survey, and looking up the previous dirt reading. They check
 * that a second History on the same file sees records before the first one closes. They also check
 * that a file that cannot be used gives a null database, zero ids and exactly one warning naming
 * the path.
 */
#include "history/History.hpp"
#include "history/Visit_table.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace kw {
namespace {

namespace fs = std::filesystem;

class History_file : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep parallel runs and tests apart. remove_all first clears
        // leftovers from an aborted run.
        folder_ = fs::temp_directory_path() / ("kw-history-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path file() const { return folder_ / "history.sqlite"; }

    History open_history(const fs::path& path)
    {
        // Every visit recorded through this History is stamped "station-1". Each warning is kept
        // for the test to inspect.
        return History(path, "station-1", [this](const std::string& reason) { warnings_.push_back(reason); });
    }

    fs::path folder_;
    std::vector<std::string> warnings_;
};

// info 62 and value 4660 give the code 0x3e1234, since 62 is 0x3e and 4660 is 0x1234.
Visit visit_of(std::uint16_t WID, std::uint16_t D, std::uint16_t T, std::optional<int> dirt)
{
    Visit v;
    v.road = road_panel;
    v.loop_address = 5;
    v.kind = visit_kind::survey;
    v.ok = true;
    v.info = 62;
    v.value = 4660;
    v.WID = WID;
    v.D = D;
    v.T = T;
    v.dirt_percent = dirt;
    v.T1 = 21.3;
    return v;
}

TEST_F(History_file, keeps_visits_and_lists_one_detector_in_order)
{
    History history = open_history(file());
    struct Row {
        std::uint16_t WID;
        std::optional<int> dirt;
    };
    // Three visits for WID 1 and two for WID 2. The fourth has no dirt reading.
    const Row rows[] = {{1, 10}, {2, 50}, {1, 12}, {1, std::nullopt}, {2, 55}};
    std::vector<std::int64_t> ids;
    for (const Row& r : rows) {
        Visit v = visit_of(r.WID, 0x2401, 0x0930, r.dirt);
        // record fills in the visit's id, time and station.
        history.record(v);
        ids.push_back(v.id);
        EXPECT_FALSE(v.time.empty());
        EXPECT_EQ(v.station, "station-1");
    }
    ASSERT_TRUE(warnings_.empty()) << warnings_.front();

    std::vector<Visit> listed;
    std::string error;
    // The WID 1 key matches ids[0], ids[2] and ids[3], listed in recording order.
    ASSERT_TRUE(history.database()->visits({.detector = detector_key(1, 0x2401, 0x0930)}, listed, error)) << error;
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].id, ids[0]);
    EXPECT_EQ(listed[1].dirt_percent, 12);
    EXPECT_EQ(listed[2].dirt_percent, std::nullopt);
    EXPECT_EQ(listed[0].code(), "0x3e1234");
    EXPECT_EQ(listed[0].loop_address, 5);
    EXPECT_DOUBLE_EQ(*listed[0].T1, 21.3);
    EXPECT_EQ(listed[0].T2, std::nullopt);

    // A limit of 2 gives the two most recent visits, oldest first.
    ASSERT_TRUE(history.database()->visits({.limit = 2}, listed, error)) << error;
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, ids[3]);
    EXPECT_EQ(listed[1].id, ids[4]);

    // The change since the previous visit looks past visits without a dirt reading.
    std::optional<int> previous;
    // Starting from ids[3] + 1, the search passes ids[3], which has no reading, and finds 12 at
    // ids[2]. Nothing precedes ids[0], so that lookup gives nullopt.
    ASSERT_TRUE(history.database()->previous_dirt(detector_key(1, 0x2401, 0x0930), ids[3] + 1, previous, error));
    EXPECT_EQ(previous, 12);
    ASSERT_TRUE(history.database()->previous_dirt(detector_key(1, 0x2401, 0x0930), ids[0], previous, error));
    EXPECT_EQ(previous, std::nullopt);
}

// A killed program never closes its connection: what it committed is there for the next.
TEST_F(History_file, a_record_is_kept_before_the_history_is_closed)
{
    History writer = open_history(file());
    Survey survey;
    survey.detectors = 20;
    writer.begin_survey(survey);
    ASSERT_NE(survey.id, 0);
    Visit v = visit_of(7, 1, 2, 33);
    v.survey = survey.id;
    writer.record(v);

    // A second History on the same file, opened while the writer still holds it.
    History reader = open_history(file());
    std::optional<Survey> latest;
    std::vector<Visit> listed;
    std::string error;
    ASSERT_TRUE(reader.database()->survey(std::nullopt, latest, error)) << error;
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->id, survey.id);
    // An unfinished survey has an empty finished time.
    EXPECT_EQ(latest->finished, "");
    ASSERT_TRUE(reader.database()->visits({.survey = survey.id}, listed, error)) << error;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].dirt_percent, 33);

    writer.finish_survey(survey);
    ASSERT_TRUE(reader.database()->survey(survey.id, latest, error)) << error;
    // The reader sees finish_survey's change without reopening.
    EXPECT_NE(latest->finished, "");
    EXPECT_TRUE(warnings_.empty());
}

// Whatever keeps the history from being kept, the caller hears it once and goes on.
TEST_F(History_file, a_history_that_cannot_be_kept_is_told_once)
{
    // Three unusable paths: a file of 4096 'x' bytes that is not a database, a path whose parent
    // is a regular file, and the folder itself.
    const fs::path not_a_database = folder_ / "garbage.sqlite";
    std::ofstream(not_a_database) << std::string(4096, 'x');
    const fs::path blocked = folder_ / "file" / "history.sqlite";
    std::ofstream(folder_ / "file") << "a file where the folder should be";
    for (const fs::path& path : {not_a_database, blocked, fs::path(folder_)}) {
        warnings_.clear();
        History history = open_history(path);
        Visit first = visit_of(1, 2, 3, 4), second = visit_of(1, 2, 3, 5);
        history.record(first);
        history.record(second);
        Survey survey;
        history.begin_survey(survey);
        history.finish_survey(survey);
        // After the failed open, nothing is stored: ids stay 0 and database() is null. The warning
        // comes once for all four calls.
        EXPECT_EQ(first.id, 0);
        EXPECT_EQ(history.database(), nullptr);
        ASSERT_EQ(warnings_.size(), 1u) << path;
        EXPECT_NE(warnings_[0].find(path.string()), std::string::npos) << warnings_[0];
    }
}

TEST(Visit_table, csv_quotes_what_needs_it_and_leaves_unknowns_empty)
{
    // WID 0x12 appears as 0012 and 18, D 0x2401 as 9217, and T 0x930 as 2352.
    Visit v = visit_of(0x12, 0x2401, 0x930, std::nullopt);
    v.id = 9;
    v.time = "2026-01-02T03:04:05.000Z";
    v.station = "lab";
    v.ok = false;
    v.error = "Błąd \"CRC\", znowu";
    const std::string csv = visits_csv({v});
    // Skips the header line.
    const std::string second_line = csv.substr(csv.find('\n') + 1);
    // The error holds quotes and a comma, so it is quoted with its inner quotes doubled. ok false
    // gives 0, and the missing dirt reading leaves an empty field.
    EXPECT_EQ(second_line, "9,2026-01-02T03:04:05.000Z,lab,panel,5,survey,0,\"Błąd \"\"CRC\"\", znowu\","
                           "0012-2401-0930,0x3e1234,18,,9217,2352,,,,,,,,,21.3,,\n");
    const nlohmann::json j = visit_json(v);
    EXPECT_EQ(j["detector"], "0012-2401-0930");
    EXPECT_TRUE(j["dirt_percent"].is_null());
}

} // namespace
} // namespace kw
