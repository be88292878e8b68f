// Production records in the detector history, beside the production log, and the
// report of a production run made from them.
#include "Kestrel_process.hpp"
#include "Scenes.hpp"
#include "history/History_database.hpp"

#include <gtest/gtest.h>

namespace kw::test {
namespace {

using Json = nlohmann::ordered_json;

// Three detectors plugged in one after another.
const char* const line_scene = R"({"dongle": {"present": true, "line": [
  {"identity": [62, 4660], "memory": "factory", "dust": 120, "temperatures": [400, 402]},
  {"identity": [62, 4661], "memory": "factory", "dust": 130, "temperatures": [400, 402]},
  {"identity": [62, 4662], "memory": "factory", "dust": 140, "temperatures": [400, 402]}],
  "plugged_ms": 4000, "gap_ms": 2000}})";

// Runs kestrel on a simulated dongle line of three detectors, with a history database in a
// temporary folder, and checks what that history holds and what `report production` makes of it.
// Every command goes through kestrel, which puts --history in front so all runs of a test share
// one database file. produce builds the production command with --write-address 4,
// --auto-increment, --read-config and an operator, and the three detectors end at addresses 5, 6
// and 7. The fixture skips when the build keeps no history. The last test points history at a file
// of junk bytes to show that production still passes.
class Cli_production_history : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!History_database::available())
            GTEST_SKIP() << "this build keeps no history";
    }

    Temp_folder folder;
    // Members are initialised in declaration order, so folder exists before history and scene take
    // paths inside it.
    std::string history = folder.path("history.sqlite");
    std::string scene = folder.write("line.json", line_scene);

    Kestrel_run kestrel(std::vector<std::string> rest)
    {
        // --history goes before the caller's arguments, so each command of a test reads and writes
        // the same database.
        rest.insert(rest.begin(), {"--history", history});
        return run_kestrel(sim_args(scene, rest));
    }
    // The default count of 3 matches the three detectors in line_scene, so a default run uses the
    // whole line.
    Kestrel_run produce(std::vector<std::string> more = {}, int count = 3)
    {
        std::vector<std::string> args{"--json", "production", "--write-address", "4", "--auto-increment",
                                      "--read-config", "--count", std::to_string(count), "--operator", "Jan"};
        // Extra options such as --log go after the fixed ones, with nothing removed or replaced.
        args.insert(args.end(), more.begin(), more.end());
        return kestrel(args);
    }
};

TEST_F(Cli_production_history, every_finished_detector_is_one_visit_of_its_run)
{
    const Kestrel_run run = produce({"--log", folder.path("run.jsonl")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const Kestrel_run listed = kestrel({"--json", "history"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const Json visits = listed.json()["visits"];
    ASSERT_EQ(visits.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const Json& v = visits[std::size_t(i)];
        EXPECT_EQ(v["kind"], "production");
        EXPECT_EQ(v["road"], "dongle");
        EXPECT_EQ(v["ok"], true);
        EXPECT_EQ(v["loop_address"], 5 + i) << "the address written";
        // The code is the identity pair in hex: 62 is 0x3e and 4660 is 0x1234, so the first
        // detector gives "0x3e123" + "4", which is 0x3e1234.
        EXPECT_EQ(v["code"], "0x3e123" + std::to_string(4 + i));
        EXPECT_TRUE(v["detector"].is_string()) << "the production identifier, from the configuration read";
        EXPECT_TRUE(v["U0"].is_number());
        EXPECT_TRUE(v["CRC_C"].is_number());
    }

    const Kestrel_run report = kestrel({"--json", "report", "production"});
    ASSERT_EQ(report.status, 0) << report.err;
    const Json doc = report.json();
    // Only the log's first line is parsed; its run field must equal the report's run id, which
    // ties the history records to the log file.
    const Json log_record = Json::parse(folder.read("run.jsonl").substr(0, folder.read("run.jsonl").find('\n')));
    EXPECT_EQ(doc["run"]["id"], log_record["run"]) << "the log's run identifier";
    EXPECT_EQ(doc["run"]["operator"], "Jan");
    EXPECT_EQ(doc["run"]["passed"], 3);
    EXPECT_EQ(doc["run"]["total"], 3);
    ASSERT_EQ(doc["rows"].size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(doc["rows"][std::size_t(i)]["sequence"], i + 1) << "the log's sequence";
        EXPECT_EQ(doc["rows"][std::size_t(i)]["address"], 5 + i);
        EXPECT_EQ(doc["rows"][std::size_t(i)]["result"], "ok");
        // Report rows and history visits have to list the detectors in the same order.
        EXPECT_EQ(doc["rows"][std::size_t(i)]["detector"], visits[std::size_t(i)]["detector"]);
    }
}

TEST_F(Cli_production_history, the_report_takes_the_latest_run_or_the_one_named)
{
    // Before any production run there is nothing to report, and kestrel exits 1 rather than the
    // usage status 2.
    EXPECT_EQ(kestrel({"report", "production"}).status, 1) << "no run yet";
    ASSERT_EQ(produce({"--log", folder.path("run.csv")}).status, 0);
    // The first run's id is kept so it can be named later with --id.
    const std::string first = kestrel({"--json", "report", "production"}).json()["run"]["id"];
    // The second run keeps no log.
    ASSERT_EQ(produce({}, 1).status, 0);

    const Json latest = kestrel({"--json", "report", "production"}).json();
    // Without --id the report takes the newest run, here the single-detector one.
    EXPECT_NE(latest["run"]["id"], first);
    ASSERT_EQ(latest["rows"].size(), 1u);
    // Without --log there is no sequence, but the row still has its number, 1.
    EXPECT_TRUE(latest["rows"][0]["sequence"].is_null()) << "no log took it";
    EXPECT_EQ(latest["rows"][0]["number"], 1);
    EXPECT_EQ(kestrel({"--json", "report", "production", "--id", first}).json()["rows"].size(), 3u);
    const Kestrel_run unknown = kestrel({"report", "production", "--id", "19990101T000000.000Z"});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("no production run 19990101T000000.000Z"), std::string::npos) << unknown.err;

    const Kestrel_run csv = kestrel({"report", "production", "--csv", "--id", first});
    // One header line and one line for each of the first run's three detectors.
    ASSERT_EQ(csv.out_lines().size(), 4u) << csv.out;
    EXPECT_EQ(csv.out_lines()[0], "sequence,number,address,detector,code,result,message");
    // The first row starts with sequence 1, number 1 and address 5.
    EXPECT_EQ(csv.out_lines()[1].rfind("1,1,5,", 0), 0u) << csv.out_lines()[1];

    const std::string pdf = folder.path("production.pdf");
    const Kestrel_run written = kestrel({"report", "production", "--pdf", pdf});
    ASSERT_EQ(written.status, 0) << written.err;
    // Only the PDF signature at the start of the file is checked.
    EXPECT_EQ(folder.read("production.pdf").substr(0, 5), "%PDF-");
}

// The line comes first: a history that cannot be kept is told once, and production goes on.
TEST_F(Cli_production_history, a_history_that_cannot_be_kept_does_not_stop_the_line)
{
    // history is a member read on each call, so reassigning it here sends the next produce to this
    // 4096-byte file of 'x'.
    history = folder.write("not-a-database.sqlite", std::string(4096, 'x'));
    const Kestrel_run run = produce();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.json()["passed"], 3);
    // Exactly one line on standard error shows the failure is told once, not once per detector.
    ASSERT_EQ(run.err_lines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("the history cannot be kept"), std::string::npos) << run.err;
}

} // namespace
} // namespace kw::test
