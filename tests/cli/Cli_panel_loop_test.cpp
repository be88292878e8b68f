// The panel road and the loop module through the binary.
#include "Kestrel_process.hpp"
#include "Scenes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace kw::test {
namespace {

using Json = nlohmann::ordered_json;

// Looks for an exact match among the log array's elements; a line that only contains the text does
// not count.
bool has_line(const Json& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

class Cli_panel : public ::testing::Test {
protected:
    Temp_folder folder;
    // An empty scene runs the built-in simulation; otherwise the scene is written to p.json and
    // passed as --simulate=path. --json and the word panel always come before rest.
    Kestrel_run panel(std::vector<std::string> rest, const std::string& scene = "")
    {
        std::vector<std::string> args{scene.empty() ? "--simulate" : "--simulate=" + folder.write("p.json", scene),
                                      "--virtual-time", "--json", "panel"};
        args.insert(args.end(), rest.begin(), rest.end());
        return run_kestrel(args);
    }
};

TEST_F(Cli_panel, scan_lists_the_loop_and_always_ends_with_the_line_reset)
{
    const Kestrel_run run = panel({"--password", "1234", "scan"});
    ASSERT_EQ(run.status, 0) << run.out;
    const Json doc = run.json();
    // The built-in loop has detectors at addresses 1, 5 and 17.
    EXPECT_EQ(doc["addresses"], (Json{1, 5, 17}));
    const Json& log = doc["log"];
    EXPECT_TRUE(has_line(log, "ADRESY: 1, 5, 17"));
    EXPECT_TRUE(has_line(log, "Blokada skanowania OK"));
    // The log must hold both the first and the last of the ten progress steps.
    EXPECT_TRUE(has_line(log, "1 s z 10"));
    EXPECT_TRUE(has_line(log, "10 s z 10"));
    // Whatever happened before, the last log line restarts scanning on the panel.
    EXPECT_EQ(log.back(), "Start skanowania OK");

    // Text mode prints the password confirmation as its own line on standard output.
    const Kestrel_run text = run_kestrel({"--simulate", "--virtual-time", "panel", "--password", "1234", "scan"});
    EXPECT_NE(text.out.find("Hasło konfiguracyjne WEL36 OK\n"), std::string::npos);
}

TEST_F(Cli_panel, an_empty_loop_still_connects)
{
    const Kestrel_run run = panel({"--password", "1234", "scan"}, R"({"panel": {"present": true, "loop": {}}})");
    ASSERT_EQ(run.status, 0) << run.out;
    // An empty loop is still a successful scan: an empty address list and the address line with
    // nothing after its label.
    EXPECT_EQ(run.json()["addresses"], Json::array());
    EXPECT_TRUE(has_line(run.json()["log"], "ADRESY: "));
}

TEST_F(Cli_panel, failed_connections_report_the_window_log_line)
{
    struct Case {
        const char* title;
        std::string scene;
        std::string password;
        std::string error;
    } cases[] = {
        {"wrong password", "", "4321", "Błędne hasło WEL36 lub brak łączności z WEL36 "},
        {"no module", R"({"panel": {"present": false}})", "1234", "Błąd podczas komunikacji z LNK36"},
    };
    for (const auto& c : cases) {
        const Kestrel_run run = panel({"--password", c.password, "scan"}, c.scene);
        EXPECT_EQ(run.status, 1) << c.title;
        const Json doc = run.json();
        // The error is the exact log line of the failed step, trailing space included.
        EXPECT_EQ(doc["error"], c.error) << c.title;
        // Never connected: nothing to reset.
        EXPECT_FALSE(has_line(doc["log"], "Resetowanie linii...")) << c.title;
    }
}

TEST_F(Cli_panel, read_goes_to_the_chosen_loop_address)
{
    const Kestrel_run run = panel({"--password", "1234", "--address", "5", "read"});
    ASSERT_EQ(run.status, 0) << run.out;
    const Json doc = run.json();
    EXPECT_EQ(doc["detector"]["code"], "0x3e1236"); // the scene's detector at 5
    EXPECT_EQ(doc["config"]["A1"], 5);
    // The log records the chosen address before the read.
    EXPECT_TRUE(has_line(doc["log"], "Wybrano adres: 5"));
    EXPECT_EQ(doc["log"].back(), "Start skanowania OK");
}

TEST_F(Cli_panel, an_address_missing_from_the_scan_fails_and_still_disconnects)
{
    const Kestrel_run run = panel({"--password", "1234", "--address", "6", "read"});
    EXPECT_EQ(run.status, 1);
    const Json doc = run.json();
    // The error must name the address that is missing from the scan.
    EXPECT_NE(doc["error"].get<std::string>().find("6"), std::string::npos);
    // Even after the failure the panel's scanning is restarted.
    EXPECT_EQ(doc["log"].back(), "Start skanowania OK");
}

TEST_F(Cli_panel, write_sends_the_file_to_the_loop_detector)
{
    // Changes HC and sets address 1 to 17, the address being written to.
    const std::string cfg = folder.write("hc.cfg", "SPE#CSpinEdit_hc$V=42\r\nCMB#ComboBox_address_1$I=17\r\n");
    const Kestrel_run run = panel({"--password", "1234", "--address", "17", "write", cfg});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.json()["config"]["HC"], 42);
    EXPECT_EQ(run.json()["config"]["A1"], 17);
    // The memory as read is kept before the write, as on the dongle road.
    ASSERT_TRUE(run.json().contains("image")) << run.out;
    // The kept image must exist on disk, not just appear as a path in the answer.
    EXPECT_TRUE(std::filesystem::exists(run.json()["image"].get<std::string>()));
}

// The disconnect gives the panel its line and its scanning back; when a step of it
// fails the loop is left unpowered or unscanned, and the command fails with that
// step's log line, also after a read or write that went well (whose answer stays).
TEST_F(Cli_panel, a_failed_restore_of_the_panel_fails_the_command)
{
    const std::string cfg = folder.write("hc.cfg", "SPE#CSpinEdit_hc$V=42\r\n");
    struct Step {
        const char* refuse; // the module's frame that fails
        std::string line;
    } steps[] = {
        {R"({"v": 1})", "Błąd resetowania linii!"},
        {R"({"v": 2})", "Błąd zasilania linii!"},
        {R"({"q": 2})", "WEL36 start scan ERROR"}, // the first one started the connect's scan
    };
    struct Command {
        std::vector<std::string> args;
        const char* answer_key; // what the exchange gave, kept beside the failure
        std::string error_before; // the exchange's own failure, on the line before
    } commands[] = {
        {{"scan"}, "addresses", ""},
        {{"--address", "5", "read"}, "config", ""},
        {{"--address", "17", "write", cfg}, "config", ""},
        {{"--address", "6", "read"}, "log", "address 6 did not answer the loop scan\n"},
    };
    for (const auto& step : steps) {
        // Only addresses 5 and 17 exist in this loop, so the read at 6 fails before any restore
        // step is reached.
        const std::string scene = R"({"panel": {"present": true, "loop": {"5": )" + detector_json() + R"(, "17": )" +
                                  detector_json() + R"(}, "faults": {"refuse": )" + step.refuse + "}}}";
        // Every refused restore step is tried against all four commands, twelve runs in all.
        for (const auto& command : commands) {
            std::vector<std::string> args{"--password", "1234"};
            args.insert(args.end(), command.args.begin(), command.args.end());
            const Kestrel_run run = panel(args, scene);
            const std::string what = step.line + " / " + command.args.back();
            EXPECT_EQ(run.status, 1) << what;
            const Json doc = run.json();
            EXPECT_EQ(doc["ok"], false) << what;
            // The exchange's own failure, if any, comes first and the restore step's line follows
            // it.
            EXPECT_EQ(doc["error"], command.error_before + step.line) << what;
            // The result of the exchange is kept in the answer even though the command failed.
            EXPECT_TRUE(doc.contains(command.answer_key)) << what;
            // The log ends with the failed step's line, because the restore never reached the
            // restart of scanning.
            EXPECT_EQ(doc["log"].back(), step.line) << what;
        }
    }
    // The write itself went through before the restore failed.
    const Kestrel_run run = panel({"--password", "1234", "--address", "17", "write", cfg},
                                  R"({"panel": {"present": true, "loop": {"17": )" + detector_json() +
                                      R"(}, "faults": {"refuse": {"v": 1}}}})");
    EXPECT_EQ(run.json()["config"]["HC"], 42);
}

class Cli_loop : public ::testing::Test {
protected:
    Temp_folder folder;
};

TEST_F(Cli_loop, commands_answer_the_module_tables_and_options)
{
    struct Case {
        std::vector<std::string> args;
        const char* key;
        Json expected;
    } cases[] = {
        {{"read-present"}, "addresses", Json{1, 2, 3}},
        {{"read-in-system"}, "addresses", Json{1, 2}},
        {{"write-in-system", "1,5,10-12"}, "addresses", Json{1, 5, 10, 11, 12}},
        {{"write-in-system", ""}, "addresses", Json::array()},
        {{"read-options"}, "options", 5},
        {{"write-options", "0x05"}, "options", 5},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--simulate", "--virtual-time", "--json", "loop"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Kestrel_run run = run_kestrel(args);
        EXPECT_EQ(run.status, 0) << c.args[0];
        EXPECT_EQ(run.json()[c.key], c.expected) << c.args[0];
    }
}

TEST_F(Cli_loop, option_byte_5_is_alarm_relay_nc_fault_relay_no_and_auto_reset)
{
    const Kestrel_run run = run_kestrel({"--simulate", "--virtual-time", "--json", "loop", "read-options"});
    const Json bits = run.json()["bits"];
    EXPECT_EQ(bits["RadioButton_ALM_NC"], true);
    EXPECT_EQ(bits["RadioButton_SAB_NC"], false);
    EXPECT_EQ(bits["CheckBox_autoreset"], true);
    EXPECT_EQ(bits["CheckBox_double_alarm"], false);
    // 5 is binary 101, so two bits are set. The answer names all eight bits of the byte, each by
    // its control.
    EXPECT_EQ(bits.size(), 8u);
}

TEST_F(Cli_loop, readable_output_is_the_window_log)
{
    const Kestrel_run run = run_kestrel({"--simulate", "--virtual-time", "loop", "read-present"});
    // The whole standard output must match exactly, including the ", " after each address.
    EXPECT_EQ(run.out, "Odczyt adresów obecnych...\nOK\nAdresy obecne: \n1, 2, 3, \nSuma: 3\n");
}

TEST_F(Cli_loop, failures_tell_the_usb_side_from_the_module_side)
{
    const std::string usb = "Błąd połączenia z modułem TOV (problem po stronie USB)";
    const std::string module = "Błąd połączenia z modułem TOV (problem po stronie modułu TOV)";
    struct Case {
        std::string scene;
        std::string error;
    } cases[] = {
        {R"({"dongle": {"present": false}})", usb},
        {R"({"dongle": {"present": true, "loop_module": null}})", module},
        {R"({"dongle": {"present": true, "loop_module": {"faults": {"wrong_echo": 1.0}}}})", module},
    };
    // A missing dongle is reported as the USB side. A missing module, or one that echoes frames
    // wrongly, is reported as the module side.
    for (const auto& c : cases) {
        const Kestrel_run run = run_kestrel(sim_args(folder.write("l.json", c.scene), {"--json", "loop", "read-options"}));
        EXPECT_EQ(run.status, 1) << c.scene;
        EXPECT_EQ(run.json()["error"], c.error) << c.scene;
    }
}

} // namespace
} // namespace kw::test
