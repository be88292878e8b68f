// The detector history through the binary: what read, write and the loop survey record,
// what kestrel history lists, the changes a dry run shows, and a history that cannot be
// kept.
#include "Kestrel_process.hpp"
#include "Scenes.hpp"
#include "history/History_database.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace kw::test {
namespace {

using Json = nlohmann::ordered_json;

class Cli_history : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Builds without history support skip these tests instead of failing them.
        if (!History_database::available())
            GTEST_SKIP() << "this build keeps no history";
    }

    Temp_folder folder;
    // Initialised from folder, which works only because folder is declared first and so is
    // constructed first.
    std::string history = folder.path("history.sqlite");

    // Puts the simulation options and --history before every command. history is read on each
    // call, so a test that reassigns it sends the following runs to the new path.
    Kestrel_run kestrel(std::vector<std::string> rest, const Environment& env = {})
    {
        std::vector<std::string> args{"--simulate", "--virtual-time", "--history", history};
        args.insert(args.end(), rest.begin(), rest.end());
        return run_kestrel(args, env);
    }
    Json visits(std::vector<std::string> rest = {})
    {
        // "--json history" goes in front, so filters passed in rest, such as --detector, follow
        // the command.
        rest.insert(rest.begin(), {"--json", "history"});
        const Kestrel_run run = kestrel(rest);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.json()["visits"];
    }
    // Reads the simulated detector into d.cfg and rewrites the HC line to the given value. That
    // read is itself recorded as a visit.
    std::string saved_cfg_with_hc(int hc)
    {
        const std::string cfg = folder.path("d.cfg");
        EXPECT_EQ(kestrel({"read", "--save", cfg}).status, 0);
        std::string text = folder.read("d.cfg");
        const std::string line = "CSpinEdit_hc$V=";
        const auto at = text.find(line);
        // Replaces everything from the control name up to the next '\n' with the name and the new
        // value.
        text.replace(at, text.find('\n', at) - at, line + std::to_string(hc));
        return folder.write("d.cfg", text);
    }
};

TEST_F(Cli_history, reads_and_writes_are_recorded_and_listed)
{
    EXPECT_EQ(visits().size(), 0u);
    // Listing an empty history must not create the database file.
    EXPECT_FALSE(std::filesystem::exists(history)) << "listing makes no history";
    const std::string cfg = saved_cfg_with_hc(42);
    ASSERT_EQ(kestrel({"write", cfg}).status, 0);
    // Together with the read inside saved_cfg_with_hc, this gives three visits: read, write and a
    // panel read at address 5.
    ASSERT_EQ(kestrel({"panel", "--password", "1234", "--address", "5", "read"}).status, 0);

    const Json all = visits();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]["kind"], "read");
    EXPECT_EQ(all[0]["road"], "dongle");
    EXPECT_EQ(all[0]["code"], "0x3e1234");
    EXPECT_TRUE(all[0]["dirt_percent"].is_number());
    EXPECT_TRUE(all[0]["T1"].is_number());
    EXPECT_EQ(all[1]["kind"], "write");
    EXPECT_EQ(all[1]["ok"], true);
    EXPECT_EQ(all[2]["road"], "panel");
    EXPECT_EQ(all[2]["loop_address"], 5);
    const std::string detector = all[0]["detector"];
    // The detector identifier is a 14-character string.
    EXPECT_EQ(detector.size(), 14u);

    EXPECT_EQ(visits({"--detector", "ffff-ffff-ffff"}).size(), 0u);
    std::string upper = detector;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // Filtering by the upper-cased identifier still finds the dongle read and write, so the match
    // ignores case; the panel visit is for a different detector.
    EXPECT_EQ(visits({"--detector", upper}).size(), 2u) << "the loop detector is another one";

    const Kestrel_run csv = kestrel({"history", "--csv"});
    ASSERT_EQ(csv.status, 0);
    // One header line plus the three visits.
    ASSERT_EQ(csv.out_lines().size(), 4u);
    EXPECT_EQ(csv.out_lines()[0].substr(0, 24), "id,time,station,road,loo");
    // A malformed detector filter is a usage error with exit 2.
    EXPECT_EQ(kestrel({"history", "--detector", "12-34"}).status, 2);
}

TEST_F(Cli_history, a_dry_run_lists_the_changes_and_writes_nothing)
{
    const std::string cfg = saved_cfg_with_hc(42);
    // Running the dry run twice proves the first one wrote nothing: the second still sees HC 3 on
    // the detector and still lists one change.
    for (int round = 0; round < 2; ++round) {
        const Kestrel_run run = kestrel({"--json", "write", cfg, "--dry-run"});
        ASSERT_EQ(run.status, 0) << run.out;
        const Json doc = run.json();
        EXPECT_EQ(doc["dry_run"], true);
        ASSERT_EQ(doc["changes"].size(), 1u) << "round " << round << ": nothing was written";
        EXPECT_EQ(doc["changes"][0], (Json{{"control", "CSpinEdit_hc"}, {"caption", "HC"}, {"detector", "3"},
                                           {"write", "42"}}));
    }
    // Every run starts from the same simulated detector: the file as read changes nothing.
    const Kestrel_run same = kestrel({"write", saved_cfg_with_hc(3), "--dry-run"});
    ASSERT_EQ(same.status, 0);
    // A file holding the detector's own HC 3 gives the "no change" message instead of a list of
    // changes.
    EXPECT_NE(same.out.find("Zapis niczego nie zmieni"), std::string::npos) << same.out;
    const Json all = visits();
    ASSERT_EQ(all.size(), 2u) << "the two reads for the files; dry runs record nothing";
    EXPECT_EQ(all[1]["kind"], "read");
}

TEST_F(Cli_history, a_survey_records_every_detector_of_the_loop_and_ends_the_connection)
{
    const Kestrel_run run = kestrel({"--json", "panel", "--password", "1234", "survey"});
    ASSERT_EQ(run.status, 0) << run.out;
    const Json doc = run.json();
    // The built-in loop has detectors at 1, 5 and 17, and the survey reads all three.
    EXPECT_EQ(doc["survey"]["detectors"], 3);
    EXPECT_EQ(doc["survey"]["stopped"], false);
    ASSERT_EQ(doc["visits"].size(), 3u);
    // The last log line is the restart of scanning, so the panel connection was restored after the
    // survey.
    EXPECT_EQ(doc["log"].back(), "Start skanowania OK");
    const Json all = visits();
    ASSERT_EQ(all.size(), 3u);
    for (const Json& v : all) {
        EXPECT_EQ(v["kind"], "survey");
        // Each stored visit points to the survey that produced it through its id.
        EXPECT_EQ(v["survey"], doc["survey"]["id"]);
        EXPECT_TRUE(v["dirt_percent"].is_number());
    }
    EXPECT_EQ(all[2]["loop_address"], 17);
}

TEST_F(Cli_history, a_detector_that_fails_a_survey_is_recorded_and_fails_the_command)
{
    const std::string scene = folder.write(
        "loop.json", R"({"panel": {"present": true, "loop": {"2": )" + detector_json() + R"(, "3": )" +
                         detector_json(R"("faults": {"bad_crc": 1.0})") + "}}}");
    // Uses the --simulate=path form directly, since the fixture's kestrel() only passes a bare
    // --simulate.
    const Kestrel_run run = run_kestrel({"--simulate=" + scene, "--virtual-time", "--history", history, "--json",
                                         "panel", "--password", "1234", "survey"});
    // One failed detector fails the whole survey command, even though both visits were recorded.
    EXPECT_EQ(run.status, 1);
    const Json doc = run.json();
    EXPECT_EQ(doc["error"], "1 of 2 detectors could not be read");
    ASSERT_EQ(doc["visits"].size(), 2u);
    EXPECT_EQ(doc["visits"][0]["ok"], true);
    EXPECT_EQ(doc["visits"][1]["ok"], false);
    EXPECT_EQ(doc["log"].back(), "Start skanowania OK");
    // The failed read is stored as well, so the history holds both visits.
    EXPECT_EQ(visits().size(), 2u);
}

// The detector comes first: a history that cannot be kept is told once, and the read goes on.
TEST_F(Cli_history, a_history_that_cannot_be_kept_does_not_stop_the_work)
{
    // 4096 'x' bytes are not an SQLite database. Reassigning history makes every later kestrel()
    // call use this file.
    history = folder.write("not-a-database.sqlite", std::string(4096, 'x'));
    const Kestrel_run run = kestrel({"read"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The history problem is reported once, on a single standard error line.
    ASSERT_EQ(run.err_lines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("the history cannot be kept"), std::string::npos) << run.err;
    // The read's normal text output still appears on standard output.
    EXPECT_NE(run.out.find("Kod programu"), std::string::npos);

    // Nothing was recorded, so nothing has a number in the history.
    const Kestrel_run survey = kestrel({"--json", "panel", "--password", "1234", "survey"});
    EXPECT_EQ(survey.status, 0) << survey.err;
    const Json doc = survey.json();
    // With nothing stored, the survey and every visit carry a null id instead of a number.
    EXPECT_TRUE(doc["survey"]["id"].is_null());
    ASSERT_EQ(doc["visits"].size(), 3u);
    for (const Json& v : doc["visits"])
        EXPECT_TRUE(v["id"].is_null()) << v.dump();
}

} // namespace
} // namespace kw::test

namespace kw::test {
namespace {

TEST_F(Cli_history, a_report_of_the_latest_survey_as_json_csv_and_pdf)
{
    // Without any survey in the history the report exits with 1.
    EXPECT_EQ(kestrel({"report", "survey"}).status, 1) << "no survey yet";
    ASSERT_EQ(kestrel({"panel", "--password", "1234", "survey"}).status, 0);
    ASSERT_EQ(kestrel({"panel", "--password", "1234", "survey"}).status, 0);

    const Kestrel_run json = kestrel({"--json", "report", "survey"});
    ASSERT_EQ(json.status, 0) << json.out;
    const Json doc = json.json();
    // After two surveys the default report is the latest one, id 2.
    EXPECT_EQ(doc["survey"]["id"], 2);
    ASSERT_EQ(doc["rows"].size(), 3u);
    EXPECT_EQ(doc["rows"][2]["address"], 17);
    // dirt_change is a number because survey 1 gives a value to compare with.
    EXPECT_TRUE(doc["rows"][0]["dirt_change"].is_number()) << "the first survey came before";
    EXPECT_EQ(kestrel({"--json", "report", "survey", "--id", "1"}).json()["survey"]["id"], 1);
    // An id that does not exist fails with 1, not with a usage error.
    EXPECT_EQ(kestrel({"report", "survey", "--id", "9"}).status, 1);

    const Kestrel_run csv = kestrel({"report", "survey", "--csv"});
    // One header line plus the three detector rows.
    ASSERT_EQ(csv.out_lines().size(), 4u);
    EXPECT_EQ(csv.out_lines()[0], "address,detector,code,dirt_percent,T1,T2,result,dirt_change");

    const std::string pdf = folder.path("survey.pdf");
    const Kestrel_run written = kestrel({"report", "survey", "--pdf", pdf, "--site", "Biurowiec A"});
    ASSERT_EQ(written.status, 0) << written.err;
    // Checks only the PDF header bytes, not the content of the page.
    EXPECT_EQ(folder.read("survey.pdf").substr(0, 5), "%PDF-");
}

} // namespace
} // namespace kw::test

namespace kw::test {
namespace {

// A file the command writes that is the history itself would wipe every visit kept.
TEST_F(Cli_history, no_output_file_may_be_the_history)
{
    // This survey stores three visits; each refused command below must leave that count unchanged.
    ASSERT_EQ(kestrel({"panel", "--password", "1234", "survey"}).status, 0);
    // Each command aims a different output option at the history path itself.
    const std::vector<std::vector<std::string>> commands{
        {"report", "survey", "--pdf", history},
        {"production", "--log", history, "--count", "1"},
        {"--debug-log", history, "info"},
        {"read", "--save", history},
    };
    for (const auto& args : commands) {
        const Kestrel_run run = kestrel(args);
        // The clash is refused as a usage error, before any file is opened for writing.
        EXPECT_EQ(run.status, 2) << args[0] << run.err;
        EXPECT_NE(run.err.find("is the detector history"), std::string::npos) << run.err;
        // The visit count is unchanged after every refused command, so the database survived.
        EXPECT_EQ(visits().size(), 3u) << args[0];
    }
}

} // namespace
} // namespace kw::test
