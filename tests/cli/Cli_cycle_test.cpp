// monitor and production: the control cycle, detector after detector.
#include "Kestrel_process.hpp"
#include "system/Test_system.hpp"
#include "Scenes.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>

namespace kw::test {
namespace {

using Json = nlohmann::ordered_json;

// Three detectors plugged in one after another, 4 s each with 2 s between them.
const char* const line_scene = R"({"dongle": {"present": true, "line": [
  {"identity": [62, 4660], "memory": "factory", "dust": 120, "temperatures": [400, 402]},
  {"identity": [62, 4661], "memory": "factory", "dust": 130, "temperatures": [400, 402]},
  {"identity": [62, 4662], "memory": "factory", "dust": 140, "temperatures": [400, 402]}],
  "plugged_ms": 4000, "gap_ms": 2000}})";

// line() writes the three-detector scene into the temporary folder and returns its path.
class Cli_cycle : public ::testing::Test {
protected:
    Temp_folder folder;
    std::string line() { return folder.write("line.json", line_scene); }
};

TEST_F(Cli_cycle, monitor_reports_each_change_of_dongle_or_detector_once)
{
    // Codes alternate between each detector's identity and 0x0000 while none is plugged in.
    // Identity [62, 4660] shows as 0x3e1234 (62 = 0x3e, 4660 = 0x1234), and one event is logged
    // per change.
    const Kestrel_run run = run_kestrel(sim_args(line(), {"--json", "monitor", "--cycles", "40"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const Json doc = run.json();
    EXPECT_EQ(doc["cycles"], 40);
    std::vector<std::string> codes;
    for (const auto& e : doc["events"]) {
        codes.push_back(e["code"]);
        EXPECT_EQ(e["dongle"], "DONGLE KRV58 PODŁĄCZONY");
        // Only detector_state 2 should carry the connected text; every other state should carry
        // the not-connected one.
        EXPECT_EQ(e["detector"], e["detector_state"] == 2 ? "CZUJKA KRV58 PODŁĄCZONA" : "CZUJKA KRV58 NIE PODŁĄCZONA");
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"0x3e1234", "0x0000", "0x3e1235", "0x0000", "0x3e1236", "0x0000"}));
    // Event times must strictly increase.
    for (std::size_t i = 1; i < doc["events"].size(); ++i)
        EXPECT_LT(doc["events"][i - 1]["time_ms"], doc["events"][i]["time_ms"]);
}

TEST_F(Cli_cycle, monitor_without_a_dongle_says_so_once)
{
    const std::string scene = folder.write("none.json", R"({"dongle": {"present": false}})");
    const Kestrel_run run = run_kestrel(sim_args(scene, {"monitor", "--cycles", "5"}));
    EXPECT_EQ(run.status, 0);
    const auto lines = run.out_lines();
    // Over five cycles the missing dongle is reported in one line only.
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_NE(lines[0].find("DONGLE KRV58 NIE PODŁĄCZONY"), std::string::npos);
    EXPECT_NE(lines[0].find("CZUJKA KRV58 NIE PODŁĄCZONA"), std::string::npos);
}

TEST_F(Cli_cycle, production_without_steps_runs_the_window_defaults)
{
    // Without a scene file the default simulated detector is used, and with no step options the
    // window's default steps run.
    const Kestrel_run run = run_kestrel({"--simulate", "--virtual-time", "--json", "production", "--count", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json doc = run.json();
    ASSERT_EQ(doc["detectors"].size(), 1u);
    const Json& d = doc["detectors"][0];
    EXPECT_EQ(d["result"], "ok");
    EXPECT_EQ(d["code"], "0x3e1234");
    EXPECT_EQ(d["steps_requested"],
              (Json{"read_address", "read_u0", "read_ur", "read_u0_flash", "read_t", "read_config"}));
    EXPECT_EQ(d["steps_done"], d["steps_requested"]);
    EXPECT_EQ(d["u0"], 120); // the dust reading
    EXPECT_EQ(d["address_before"], 1);
}

TEST_F(Cli_cycle, production_numbers_each_new_detector_and_logs_it)
{
    // The same run is made twice, once with a .csv log and once with a .jsonl log.
    for (const std::string log_name : {"run.csv", "run.jsonl"}) {
        const std::string log = folder.path(log_name);
        const Kestrel_run run = run_kestrel(sim_args(
            line(), {"--json", "production", "--write-address", "4", "--auto-increment", "--read-config", "--count",
                     "3", "--log", log, "--station", "linia-2", "--operator", "Jan"}));
        ASSERT_EQ(run.status, 0) << run.err;
        const Json doc = run.json();
        ASSERT_EQ(doc["detectors"].size(), 3u);
        EXPECT_EQ(doc["station"], "linia-2");
        EXPECT_EQ(doc["operator"], "Jan");
        EXPECT_TRUE(doc["version"].is_string());
        // Each new detector gets the previous address + 1, the first one included.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(doc["detectors"][i]["address_after"], 5 + i);
            EXPECT_EQ(doc["detectors"][i]["code"], "0x3e123" + std::to_string(4 + i));
        }
        std::istringstream lines(folder.read(log_name));
        std::vector<std::string> records;
        for (std::string l; std::getline(lines, l);)
            records.push_back(l);
        if (log_name == "run.csv") {
            // The CSV log is a header line plus one line per detector: 1 + 3 = 4. The JSONL log
            // has only the three records.
            ASSERT_EQ(records.size(), 4u);
            EXPECT_EQ(records[0].rfind("time,detector,code", 0), 0u);
        } else {
            ASSERT_EQ(records.size(), 3u);
            for (std::size_t i = 0; i < records.size(); ++i) {
                const Json record = Json::parse(records[i]);
                EXPECT_EQ(record["result"], "ok");
                EXPECT_EQ(record["sequence"], i + 1);
                EXPECT_EQ(record["station"], "linia-2");
                EXPECT_EQ(record["operator"], "Jan");
                EXPECT_EQ(record["run"], doc["run"]);
                // The address is logged in hex with four digits, so 5 becomes "0x0005".
                EXPECT_EQ(record["a1"], "0x000" + std::to_string(5 + i));
            }
        }
    }
}

TEST_F(Cli_cycle, production_writes_the_configuration_file_to_every_detector)
{
    // The settings as a technician keeps them: read from a detector and saved whole.
    const std::string cfg = folder.path("line.cfg");
    // A complete file, saved from a read of the default simulated detector, names every setting.
    ASSERT_EQ(run_kestrel({"--simulate", "--virtual-time", "read", "--save", cfg}).status, 0);
    const Kestrel_run run =
        run_kestrel(sim_args(line(), {"--json", "production", "--read-config", "--write-config", cfg, "--count", "2"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const Json doc = run.json();
    ASSERT_EQ(doc["detectors"].size(), 2u);
    for (const auto& d : doc["detectors"]) {
        EXPECT_EQ(d["result"], "ok");
        // Only the two config steps run, in order: read, then write.
        EXPECT_EQ(d["steps_done"], (Json{"read_config", "write_config"}));
    }
}

// Production writes every setting of the file to each detector: a file naming only
// some would send start-up placeholders for the rest, so it is refused up front.
TEST_F(Cli_cycle, production_refuses_a_file_that_names_only_some_settings)
{
    const std::string cfg = folder.write("part.cfg", "SPE#CSpinEdit_hc$V=42\r\n");
    const Kestrel_run run =
        run_kestrel(sim_args(line(), {"--json", "production", "--read-config", "--write-config", cfg, "--count", "1"}));
    // Exit 2 is a refusal before any detector is touched, unlike exit 1 for detectors that did not
    // finish. The missing settings are named on stderr, but HC is not, because the file names it.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("1. Optyczna (wykrywanie dymu - sensor aktywny)"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("26. HC"), std::string::npos) << run.err;
}

// A line that let a detector go unfinished has not succeeded: exit 1, with the tally.
TEST_F(Cli_cycle, a_detector_taken_out_before_its_steps_are_done_is_reported_incomplete_and_fails_the_run)
{
    // Its writes never stick, so the UR write is never done.
    const std::string scene = folder.write("deaf.json", R"({"dongle": {"present": true, "line": [
        {"identity": [62, 4660], "memory": "factory", "faults": {"ignore_writes": true}}],
        "plugged_ms": 3000, "gap_ms": 2000}})");
    // Writes never stick, so the UR write cannot be verified within the 3000 ms the detector stays
    // plugged in.
    const Kestrel_run run = run_kestrel(sim_args(scene, {"--json", "production", "--write-ur", "500", "--count", "1"}));
    ASSERT_EQ(run.status, 1) << run.err;
    const Json doc = run.json();
    EXPECT_EQ(doc["ok"], false);
    EXPECT_EQ(doc["error"], "kestrel: production: 1 of 1 detectors not finished ok");
    EXPECT_EQ(doc["passed"], 0);
    EXPECT_EQ(doc["incomplete"], 1);
    EXPECT_EQ(doc["total"], 1);
    ASSERT_EQ(doc["detectors"].size(), 1u);
    EXPECT_EQ(doc["detectors"][0]["result"], "incomplete");
    // No step was completed before the detector was taken out.
    EXPECT_EQ(doc["detectors"][0]["steps_done"], Json::array());

    const Kestrel_run text = run_kestrel(sim_args(scene, {"production", "--write-ur", "500", "--count", "1"}));
    // The detector's line, then the tally.
    ASSERT_EQ(text.out_lines().size(), 2u) << text.out;
    EXPECT_NE(text.out_lines()[0].find("incomplete"), std::string::npos);
    // rfind with position 0 checks that the tally line starts with this text.
    EXPECT_EQ(text.out_lines()[1].rfind("passed 0  failed 0  incomplete 1  total 1  time per detector: mean ", 0), 0u)
        << text.out;
}

TEST_F(Cli_cycle, production_on_virtual_time_gives_up_when_the_line_has_no_more_detectors)
{
    // Five detectors are asked for but the line has three. On virtual time the wait runs up to the
    // limit without real delay, then the run fails with three finished.
    const Kestrel_run run = run_kestrel(sim_args(line(), {"--json", "production", "--read-address", "--count", "5"}));
    EXPECT_EQ(run.status, 1) << run.err;
    const Json doc = run.json();
    EXPECT_EQ(doc["ok"], false);
    EXPECT_EQ(doc["error"], "kestrel: production: no further detector came in an hour of simulated time");
    EXPECT_EQ(doc["finished"], 3);
    EXPECT_EQ(doc["interrupted"], false);
}

TEST_F(Cli_cycle, interrupt_ends_after_the_current_cycle_with_exit_0)
{
    // Sending SIGINT to the child process needs a POSIX system.
    if (!posix_system)
        GTEST_SKIP() << "no signal can be sent to another process here";
    struct Case {
        std::vector<std::string> args;
    } cases[] = {
        {{"--simulate", "--virtual-time", "production", "--read-address"}},
        {{"--simulate", "--virtual-time", "monitor"}},
    };
    for (const auto& c : cases) {
        Kestrel_process process(c.args);
        std::string first;
        // Waiting for the first line ensures the process is already cycling when the signal
        // arrives.
        ASSERT_TRUE(process.read_line(first)) << c.args[2];
        process.signal(SIGINT);
        const Kestrel_run run = process.finish();
        EXPECT_EQ(run.status, 0) << c.args[2] << run.err;
        // Output ending in a newline shows the last line was finished before exit.
        EXPECT_EQ(run.out.back(), '\n'); // nothing cut off
    }
}

} // namespace
} // namespace kw::test

namespace kw::test {
namespace {

// A run is a success only when every detector it met was finished ok: detectors whose
// address write never verified, or a line that ran out of addresses, end with exit 1
// and the tally says how many passed and failed.
TEST_F(Cli_cycle, production_fails_when_a_detector_was_not_finished_ok)
{
    struct Case {
        const char* name;
        const char* scene;
        std::vector<std::string> args;
        const char* error;
        int passed, failed, incomplete;
    };
    // Writes that never verify fail both detectors. Starting at 97 with auto-increment gives 98
    // and 99; the third detector cannot get an address past 99, so 2 pass and 1 is incomplete.
    const Case cases[] = {
        {"writes never verify",
         R"({"dongle": {"present": true, "line": [
             {"identity": [62, 1], "memory": "factory", "faults": {"ignore_writes": true}},
             {"identity": [62, 2], "memory": "factory", "faults": {"ignore_writes": true}}],
             "plugged_ms": 8000, "gap_ms": 2000}})",
         {"--read-config", "--write-address", "7", "--count", "2"},
         "kestrel: production: 2 of 2 detectors not finished ok", 0, 2, 0},
        {"end of the address range", line_scene,
         {"--read-config", "--write-address", "97", "--auto-increment"},
         "kestrel: production: the last loop address (99) was already given; the line stopped before the next detector",
         2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--json", "production"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Each case overwrites scene.json with its own scene.
        const Kestrel_run run = run_kestrel(sim_args(folder.write("scene.json", c.scene), args));
        EXPECT_EQ(run.status, 1) << run.err;
        const Json doc = run.json();
        EXPECT_EQ(doc["ok"], false);
        EXPECT_EQ(doc["error"], c.error);
        EXPECT_EQ(doc["passed"], c.passed);
        EXPECT_EQ(doc["failed"], c.failed);
        EXPECT_EQ(doc["incomplete"], c.incomplete);
        // The total is the sum of the three counts, and one detector entry is expected per counted
        // detector.
        EXPECT_EQ(doc["total"], c.passed + c.failed + c.incomplete);
        EXPECT_EQ(doc["detectors"].size(), std::size_t(doc["total"]));
    }
}

} // namespace
} // namespace kw::test

namespace kw::test {
namespace {

// A record that cannot be written stops the line: the detectors after it would leave
// the station with no trace in the log.
TEST_F(Cli_cycle, production_stops_when_a_record_cannot_be_written)
{
    // The test needs /dev/full, which exists only on POSIX systems.
    if (!posix_system)
        GTEST_SKIP() << "no device that takes no data here";
    const std::string log = folder.path("full.jsonl");
    // Pointing the log at /dev/full makes every write to it fail.
    std::filesystem::create_symlink("/dev/full", log);
    const Kestrel_run run =
        run_kestrel(sim_args(line(), {"--json", "production", "--read-address", "--count", "3", "--log", log}));
    EXPECT_EQ(run.status, 1) << run.err;
    const Json doc = run.json();
    EXPECT_EQ(doc["error"], "kestrel: --log: the production log could not be written; the line stopped");
    EXPECT_EQ(doc["interrupted"], false);
    // The first detector finished; writing its record failed and the line stopped, so the total is
    // 1.
    EXPECT_EQ(doc["total"], 1) << "the line goes on without its log";
    EXPECT_EQ(doc["detectors"].size(), 1u) << "the record is kept in the answer";
}

} // namespace
} // namespace kw::test
