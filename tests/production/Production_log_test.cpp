/*
 * Tests Production_log, which appends one record per Detector_result to a file: CSV with a header,
 * or JSON lines when the name ends in ".jsonl". file_crc32 is tested at the end. The fixture gives
 * each test its own temporary folder and fixes TZ to UTC so that timestamps come out the same
 * everywhere. open_log opens the file, then sets a fixed time source, the configuration file name
 * with its CRC32, and the run information each record carries. Sequence numbers go on from the
 * last complete record already in the file.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "production/File_crc32.hpp"
#include "production/Production_log.hpp"
#include "system/Test_system.hpp"

namespace kw {
namespace {

namespace fs = std::filesystem;
using S = Process_step;

// Binary mode keeps the bytes as written. getline drops each '\n', and a torn last line without
// one still counts as a line.
std::vector<std::string> lines_of(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Returns the whole file as bytes, used to check that it ends with a newline.
std::string contents_of(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

Detector_result sample_result()
{
    Detector_result r;
    r.number = 2;
    r.code_text = "0x3e1234";
    r.address_before = 1;
    r.address_after = 7;
    // The flags request steps 1, 4, 7, 8 and 9 (write_address, read_ur, read_t, read_config,
    // write_config) with address 7 and UR 600. Four of them are marked done; write_config is not.
    r.plan.init(false, true, false, false, true, false, false, true, true, true, 7, 600);
    for (S s : {S::write_address, S::read_ur, S::read_t, S::read_config})
        r.plan.mark_done(s);
    r.ur = 600;
    r.urc = 600;
    r.u0_flash = 100;
    // The temperatures check rounding to one decimal. The message holds a comma and quotes to
    // check CSV quoting.
    r.t1_celsius = 25.641;
    r.t2_celsius = -0.094;
    r.stored_crcs = std::array<std::uint16_t, 3>{0x1A2B, 0x00FF, 0xBEEF};
    r.seg_c = Seg_c_values{0x0021, 7, 0, 0x0100, 20, 30, 100, 0, 0, 5};
    r.duration_ms = 8123;
    r.outcome = Detector_outcome::incomplete;
    r.message = "Błąd zapisu pamięci, \"weryfikacja\" nie powiodła się";
    return r;
}

class Production_log_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name holds the process id and the test name, so concurrent runs and tests do
        // not share files. It is removed first to drop leftovers.
        dir_ = fs::temp_directory_path() /
               ("kw_production_log_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The old TZ is saved so TearDown can restore or unset it; tzset makes the C library read
        // TZ again.
        const char* tz = std::getenv("TZ");
        saved_tz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        test::set_env("TZ", "UTC");
        ::tzset();
    }
    void TearDown() override
    {
        saved_tz_ ? test::set_env("TZ", *saved_tz_) : test::unset_env("TZ");
        ::tzset();
        fs::remove_all(dir_);
    }

    void open_log(Production_log& log, const fs::path& path)
    {
        std::string message;
        ASSERT_TRUE(log.open(path.string(), message)) << message;
        // A fixed time source gives every record the same time field.
        log.set_time_source([] { return std::chrono::system_clock::from_time_t(1714564800); });
        log.set_config_file("linia.cfg", 0xCBF43926u);
        log.set_run_info(Production_run_info{"stanowisko-1", "Anna", "R1", "1.0.0"});
    }

    fs::path dir_;
    std::optional<std::string> saved_tz_;
};

TEST_F(Production_log_test, CsvGetsOneHeaderAndOneCompleteLinePerRecord)
{
    const fs::path path = dir_ / "log.csv";
    {
        Production_log log;
        open_log(log, path);
        EXPECT_EQ(log.format(), Production_log::Format::csv);
        std::string message;
        ASSERT_TRUE(log.append(sample_result(), message)) << message;
    }
    {
        Production_log log; // reopened: appends, no second header
        open_log(log, path);
        std::string message;
        ASSERT_TRUE(log.append(Detector_result{}, message)) << message;
    }
    const auto lines = lines_of(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], Production_log::csv_header);
    // The message is wrapped in quotes with its own quotes doubled. CRCs and the ten seg_c words
    // are written as 0x plus four lowercase hex digits (20 becomes 0x0014). Temperatures get one
    // decimal (25.641 becomes 25.6, -0.094 becomes -0.1). The u0 field is empty because
    // sample_result sets none.
    EXPECT_EQ(lines[1],
              "2024-05-01T12:00:00+0000,2,0x3e1234,1,7,"
              "write_address read_ur read_t read_config write_config,"
              "write_address read_ur read_t read_config,"
              ",100,600,600,25.6,-0.1,0x1a2b,0x00ff,0xbeef,linia.cfg,0xcbf43926,incomplete,"
              "\"Błąd zapisu pamięci, \"\"weryfikacja\"\" nie powiodła się\","
              "1,R1,stanowisko-1,Anna,1.0.0,"
              "0x0021,0x0007,0x0000,0x0100,0x0014,0x001e,0x0064,0x0000,0x0000,0x0005,8123");
    // Nothing measured: empty fields, same number of columns; the sequence goes on
    // from the file's last record.
    EXPECT_EQ(lines[2], "2024-05-01T12:00:00+0000,0,,,,,,,,,,,,,,,linia.cfg,0xcbf43926,ok,,"
                        "2,R1,stanowisko-1,Anna,1.0.0,,,,,,,,,,,");
    // A final newline lets the next append start on a line of its own.
    EXPECT_EQ(contents_of(path).back(), '\n');
}

TEST_F(Production_log_test, JsonLinesWhenTheNameEndsInJsonl)
{
    const fs::path path = dir_ / "log.jsonl";
    Production_log log;
    open_log(log, path);
    EXPECT_EQ(log.format(), Production_log::Format::json_lines);
    std::string message;
    ASSERT_TRUE(log.append(sample_result(), message));
    ASSERT_TRUE(log.append(Detector_result{}, message));

    const auto lines = lines_of(path);
    ASSERT_EQ(lines.size(), 2u); // no header
    // Values that were never set come out as JSON null, not as empty strings; steps_requested
    // holds the five requested names.
    const auto j = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(j["time"], "2024-05-01T12:00:00+0000");
    EXPECT_EQ(j["code"], "0x3e1234");
    EXPECT_EQ(j["address_before"], 1);
    EXPECT_EQ(j["address_after"], 7);
    EXPECT_EQ(j["steps_requested"].size(), 5u);
    EXPECT_EQ(j["steps_done"], nlohmann::json({"write_address", "read_ur", "read_t", "read_config"}));
    EXPECT_TRUE(j["u0"].is_null());
    EXPECT_EQ(j["u0_flash"], 100);
    EXPECT_DOUBLE_EQ(j["t1_c"].get<double>(), 25.6);
    EXPECT_EQ(j["crc_c"], "0x00ff");
    EXPECT_EQ(j["config_file"], "linia.cfg");
    EXPECT_EQ(j["config_crc32"], "0xcbf43926");
    EXPECT_EQ(j["result"], "incomplete");
    EXPECT_EQ(j["message"], sample_result().message);
    EXPECT_NE(lines[0].find("Błąd"), std::string::npos); // UTF-8 as it stands
    EXPECT_EQ(j["sequence"], 1);
    EXPECT_EQ(j["station"], "stanowisko-1");
    EXPECT_EQ(j["operator"], "Anna");
    EXPECT_EQ(j["run"], "R1");
    EXPECT_EQ(j["version"], "1.0.0");
    EXPECT_EQ(j["a1"], "0x0007");
    EXPECT_EQ(j["time_ms"], 8123);

    const auto empty = nlohmann::json::parse(lines[1]);
    EXPECT_TRUE(empty["address_before"].is_null());
    EXPECT_TRUE(empty["crc_b"].is_null());
    EXPECT_EQ(empty["result"], "ok");
}

TEST_F(Production_log_test, ARecordAfterATornLineStartsOnALineOfItsOwn)
{
    const fs::path path = dir_ / "log.jsonl";
    {
        std::ofstream out(path, std::ios::binary);
        // A last line with no newline. The append must end that line first, so the new record
        // parses alone on the second line.
        out << "{\"time\":\"2024-05-01T1"; // what a full disk left behind
    }
    Production_log log;
    open_log(log, path);
    std::string message;
    ASSERT_TRUE(log.append(sample_result(), message));
    const auto lines = lines_of(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(nlohmann::json::accept(lines[1]));
}

// The sequence goes on across runs and programs, also past a torn last line; a
// CSV file of another layout is not appended to.
TEST_F(Production_log_test, SequenceNumbersGoOnFromTheFileAndAForeignHeaderIsRefused)
{
    // Two runs of two appends leave records 1 to 4. The torn line after them is skipped, so
    // next_sequence is 5 in both formats.
    for (const char* name : {"log.csv", "log.jsonl"}) {
        SCOPED_TRACE(name);
        const fs::path path = dir_ / name;
        for (int run = 0; run < 2; ++run) {
            Production_log log;
            open_log(log, path);
            std::string message;
            ASSERT_TRUE(log.append(sample_result(), message)) << message;
            ASSERT_TRUE(log.append(sample_result(), message)) << message;
        }
        std::ofstream(path, std::ios::binary | std::ios::app) << "2024-05-01T1"; // torn
        Production_log log;
        open_log(log, path);
        EXPECT_EQ(log.next_sequence(), 5);
    }
    const fs::path old = dir_ / "old.csv";
    // A CSV file whose header differs from csv_header is refused, with a message that mentions the
    // header.
    std::ofstream(old, std::ios::binary) << "time,detector,code\n";
    Production_log log;
    std::string message;
    EXPECT_FALSE(log.open(old.string(), message));
    EXPECT_NE(message.find("header"), std::string::npos) << message;
}

// Under a locale with a decimal comma (as the desktop program runs under a Polish
// LC_NUMERIC) a temperature must not split its CSV field.
TEST_F(Production_log_test, NumbersDoNotDependOnTheLocale)
{
    // The current numeric locale is saved and restored before the checks, so a failing check does
    // not leave it changed.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "pl_PL.UTF-8"))
        GTEST_SKIP() << "locale pl_PL.UTF-8 is not installed (scripts/install-deps.sh makes it)";
    char probe[16];
    // The probe confirms the locale really prints a decimal comma before the log is tested under
    // it.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the locale has a decimal comma";
    Production_log log;
    // format_line builds the record text without any file being open.
    const std::string line = log.format_line(sample_result(), std::chrono::system_clock::from_time_t(0), 1);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_NE(line.find(",25.6,-0.1,"), std::string::npos) << line;
    const std::string header = Production_log::csv_header;
    // The header's comma count is the number of columns minus one.
    const auto header_columns = std::count(header.begin(), header.end(), ',');
    // The message holds one quoted comma.
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), header_columns + 1) << line;
}

TEST_F(Production_log_test, ALogThatCannotBeOpenedIsReportedAtOnce)
{
    // A path under a folder that does not exist, and a path naming a folder. open fails with a
    // message that holds the path, and append on the unopened log fails too.
    const std::string cases[] = {
        (dir_ / "missing" / "log.csv").string(),
        dir_.string(), // a folder
    };
    for (const auto& path : cases) {
        Production_log log;
        std::string message;
        EXPECT_FALSE(log.open(path, message)) << path;
        EXPECT_FALSE(log.is_open());
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_FALSE(log.append(sample_result(), message));
    }
}

TEST_F(Production_log_test, FileCrc32IsTheIsoHdlcCrcOfTheBytes)
{
    const fs::path path = dir_ / "check.cfg";
    // The nine ASCII digits have the well-known CRC-32 check value 0xCBF43926; a file that does
    // not exist makes file_crc32 return false.
    std::ofstream(path, std::ios::binary) << "123456789";
    std::uint32_t crc = 0;
    ASSERT_TRUE(file_crc32(path.string(), crc));
    EXPECT_EQ(crc, 0xCBF43926u);
    EXPECT_FALSE(file_crc32((dir_ / "none.cfg").string(), crc));
}

} // namespace
} // namespace kw
