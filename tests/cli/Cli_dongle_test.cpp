// info, read, write, set-address and set-ur on the dongle road, run as a user runs
// them: arguments in, exit status and output out, simulated devices behind.
#include "Kestrel_process.hpp"
#include "Scenes.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace kw::test {
namespace {

// Read failures are checked by prefix, so each message must be the start of the standard error
// text or of the JSON "error" field; text after it may vary.
const std::string dongle_not_found =
    "Nie odnaleziono dongla USB. Podłącz dongle KRV58 do portu USB w komputerze. "
    "Jeśli dongle jest podłączony to upewnij się że jest poprawnie widoczny w menadżerze urządzeń (USB HID). ";
// Three different failures share this message: no detector on the dongle, a detector that never
// answers, and an address that nobody answers.
const std::string no_detector =
    "Nie udało się skomunikować z czujką. Upewnij się że czujka jest poprawnie podłączona i zasilona.";
// Expected for both write and set-address when the written memory does not read back as sent;
// set-ur has a message of its own.
const std::string verify_failed = "Błąd zapisu pamięci (weryfikacja nie powiodła się)";
// Searched anywhere on standard error rather than as a prefix, because a temperature warning does
// not end the command and the JSON answer still follows on standard output.
const std::string bad_temperature = "Błędny odczyt temperatury! Może to oznaczać uszkodzenie termistorów w czujce!";

// Each test gets a fresh Temp_folder, so scene and cfg files from one test never reach another.
// Cases inside a test overwrite the same file name, which only works because each run finishes
// before the next write.
class Cli_dongle : public ::testing::Test {
protected:
    Temp_folder folder;

    // Wraps a detector description in a dongle scene inside the test folder and returns the path
    // that sim_args expects.
    std::string scene(const std::string& detector) { return dongle_scene(folder, detector); }
    // Runs the binary against a scene holding the given detector; rest is the command line that
    // follows the simulation options.
    Kestrel_run run_with(const std::string& detector, std::vector<std::string> rest)
    {
        return run_kestrel(sim_args(scene(detector), std::move(rest)));
    }
};

TEST_F(Cli_dongle, info_tells_the_dongle_and_the_detector_identity)
{
    // A bare --simulate uses the built-in scene. The expected code is the info byte 62 (0x3e)
    // followed by the value 4660 (0x1234), both in hex.
    const Kestrel_run run = run_kestrel({"--simulate", "--virtual-time", "--json", "info"});
    EXPECT_EQ(run.status, 0) << run.err;
    const auto doc = run.json();
    EXPECT_EQ(doc["ok"], true);
    EXPECT_EQ(doc["dongle"], true);
    EXPECT_EQ(doc["detector"]["info"], 62);
    EXPECT_EQ(doc["detector"]["value"], 4660);
    EXPECT_EQ(doc["detector"]["code"], "0x3e1234");

    // The same query without --json checks that the readable form carries the same identity.
    const Kestrel_run text = run_kestrel({"--simulate", "--virtual-time", "info"});
    EXPECT_NE(text.out.find("DONGLE KRV58 PODŁĄCZONY"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("0x3e1234"), std::string::npos);
}

// Each case is a scene in which info must still exit 0. Only the "dongle" flag tells the cases
// apart, and "detector" is null in all of them.
TEST_F(Cli_dongle, info_without_a_detector_or_dongle_is_an_answer_not_a_failure)
{
    struct Case {
        std::string scene;
        bool dongle;
    } cases[] = {
        {R"({"dongle": {"present": false}})", false},
        {R"({"dongle": {"present": true, "detector": null}})", true},
        // An identity with a zero number counts as no detector.
        {R"({"dongle": {"present": true, "detector": {"identity": [0, 4660]}}})", true},
    };
    for (const auto& c : cases) {
        // Every case rewrites s.json, so the file holds only the current case when the binary
        // reads it.
        const Kestrel_run run = run_kestrel(sim_args(folder.write("s.json", c.scene), {"--json", "info"}));
        EXPECT_EQ(run.status, 0) << c.scene;
        const auto doc = run.json();
        EXPECT_EQ(doc["dongle"], c.dongle) << c.scene;
        EXPECT_TRUE(doc["detector"].is_null()) << c.scene;
    }
}

TEST_F(Cli_dongle, read_answers_every_field_as_numbers_with_temperatures_and_dirt)
{
    const Kestrel_run run = run_with(detector_json(), {"--json", "read"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto doc = run.json();
    EXPECT_EQ(doc["ok"], true);
    // The expected key order of the answer; the loop below walks items() in order, so reordering
    // either side fails the test.
    const char* fields[] = {"F3", "A1", "A2", "F4", "ANS", "ALM", "SP", "HC", "F5", "ST",
                            "F",  "UR", "SMD", "F2", "D",  "T",   "WID", "STATUS", "U0", "URC"};
    // Asserting the count first keeps fields[i++] inside the array while the loop runs.
    ASSERT_EQ(doc["config"].size(), std::size(fields));
    std::size_t i = 0;
    for (const auto& [key, value] : doc["config"].items()) {
        EXPECT_EQ(key, fields[i++]);
        EXPECT_TRUE(value.is_number_unsigned()) << key;
    }
    // For a detector in the built-in state, the CRC stored in memory and the one recomputed from
    // the fields agree.
    EXPECT_EQ(doc["crc"]["stored"], doc["crc"]["computed"]);
    EXPECT_EQ(doc["temperatures"]["ok"], true);
    EXPECT_EQ(doc["temperatures"]["T1_raw"], 400);
    EXPECT_NEAR(doc["temperatures"]["T1"].get<double>(), 25.641, 0.001); // thermistor table at 400
    // Dust 120 between U0 100 and UR 600: (100*120 - 100*100) / (600 - 100) + 1.
    EXPECT_EQ(doc["config"]["U0"], 100);
    EXPECT_EQ(doc["config"]["UR"], 600);
    // The expression from the comment above works out to (12000 - 10000) / 500 + 1 = 4 + 1 = 5 in
    // integer arithmetic.
    EXPECT_EQ(doc["dirt_percent"], 5);
    // The settings map uses control names as keys and repeats the config values, so the address
    // combo box and A1 must agree.
    EXPECT_EQ(doc["settings"]["ComboBox_address_1"], doc["config"]["A1"]);
    EXPECT_EQ(doc["settings"]["CSpinEdit_hc"], doc["config"]["HC"]);
    EXPECT_EQ(doc["settings"].size(), 46u); // the advanced page's 43 numbers, three of them with two controls
}

TEST_F(Cli_dongle, read_failures_give_exit_1_and_the_system_message)
{
    struct Case {
        const char* title;
        std::string scene;
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {"no dongle", R"({"dongle": {"present": false}})", {}, dongle_not_found},
        {"no detector", R"({"dongle": {"present": true, "detector": null}})", {}, no_detector},
        {"detector silent", R"({"dongle": {"present": true, "detector": )"
                                + detector_json(R"("faults": {"no_answer": 1.0})") + "}}",
         {}, no_detector},
        {"address not answered", R"({"dongle": {"present": true, "detector": )" + detector_json() + "}}",
         {"--address", "9"}, no_detector},
        {"erased detector", R"({"dongle": {"present": true, "detector": {"identity": [62, 4660], "memory": "erased"}}})",
         {}, "Błąd CRC w konfiguracji! "},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        // Each failing scene runs twice, first as text and then with --json, so both output paths
        // report the same message.
        for (bool json : {false, true}) {
            std::vector<std::string> a = args;
            if (json)
                a.push_back("--json");
            a.push_back("read");
            // Device failures exit with 1; usage errors exit with 2, as the global options tests
            // show.
            const Kestrel_run run = run_kestrel(sim_args(folder.write("s.json", c.scene), a));
            EXPECT_EQ(run.status, 1) << c.title;
            if (json) {
                const auto doc = run.json();
                EXPECT_EQ(doc["ok"], false) << c.title;
                // rfind(message, 0) == 0 means the error starts with the message. The erased case
                // only gives the opening words of the CRC error, so text after it may vary.
                EXPECT_EQ(doc["error"].get<std::string>().rfind(c.message, 0), 0u) << c.title << ": " << doc["error"];
            } else {
                EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << c.title << ": " << run.err;
            }
        }
    }
}

TEST_F(Cli_dongle, ignore_crc_accepts_an_erased_detector_as_it_stands)
{
    // An erased memory reads as all ones: A1 is 255 and the 16-bit F3 is 0xFFFF.
    const std::string erased = R"({"identity": [62, 4660], "memory": "erased"})";
    const Kestrel_run run = run_with(erased, {"--ignore-crc", "--json", "read"});
    ASSERT_EQ(run.status, 0) << run.out;
    const auto doc = run.json();
    EXPECT_EQ(doc["config"]["A1"], 255);
    EXPECT_EQ(doc["config"]["F3"], 0xFFFF);
    // With --ignore-crc the mismatch is still reported in the answer; it just no longer ends the
    // command.
    EXPECT_NE(doc["crc"]["stored"]["C"], doc["crc"]["computed"]["C"]);
}

TEST_F(Cli_dongle, implausible_temperatures_warn_unless_ignored)
{
    // Raw 100 is about -9 °C: outside 0..40.
    const std::string cold = detector_json().replace(detector_json().find("[400, 402]"), 10, "[100, 402]");
    // An implausible temperature is only a warning. The exit status stays 0 and the JSON answer
    // marks the temperatures as not ok.
    const Kestrel_run warned = run_with(cold, {"--json", "read"});
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.json()["temperatures"]["ok"], false);
    EXPECT_NE(warned.err.find(bad_temperature), std::string::npos) << warned.err;

    // --ignore-temperature placed after the command also works; it clears both the flag and the
    // warning.
    const Kestrel_run ignored = run_with(cold, {"--json", "read", "--ignore-temperature"});
    EXPECT_EQ(ignored.json()["temperatures"]["ok"], true);
    EXPECT_EQ(ignored.err.find(bad_temperature), std::string::npos);

    // The text output prints T1 with one decimal for raw 100.
    const Kestrel_run text = run_with(cold, {"read"});
    EXPECT_NE(text.out.find("T1 = -9.2°C"), std::string::npos) << text.out;
}

TEST_F(Cli_dongle, read_save_writes_a_cfg_that_decodes_to_the_same_settings)
{
    const std::string saved = folder.path("detector.cfg");
    const Kestrel_run read = run_with(detector_json(), {"--json", "read", "--save", saved});
    ASSERT_EQ(read.status, 0) << read.err;
    const std::string text = folder.read("detector.cfg");
    std::size_t lines = 0;
    // Counts CRLF pairs; stepping by 2 skips the pair just found, so a lone '\n' or '\r' is never
    // counted.
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2)
        ++lines;
    EXPECT_EQ(lines, 51u);

    // Decoding needs no scene or device; the saved file alone must give back the settings that
    // were read.
    const Kestrel_run decoded = run_kestrel({"--simulate", "--virtual-time", "--json", "cfg", "decode", saved});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    const auto doc = decoded.json();
    // Compares field by field against the read's answer, so a field the decoder adds or drops is
    // caught by key.
    for (const auto& [key, value] : doc["config"].items())
        EXPECT_EQ(value, read.json()["config"][key]) << key;
    EXPECT_EQ(doc["settings"], read.json()["settings"]);
}

TEST_F(Cli_dongle, write_sends_the_file_settings_and_answers_the_verified_values)
{
    // Five lines: the CSP line names no known control, so it is the one reported as skipped; the
    // other four set HC, address 1, the smoke profile and the blink checkbox.
    folder.write("new.cfg", "CSP#ignored$V=1\r\nSPE#CSpinEdit_hc$V=42\r\nCMB#ComboBox_address_1$I=9\r\n"
                            "CMB#ComboBox_smoke_profile$I=2\r\nCKB#CheckBox_blink$C=true\r\n");
    const Kestrel_run run = run_with(detector_json(), {"--json", "write", folder.path("new.cfg")});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const auto config = run.json()["config"];
    EXPECT_EQ(config["HC"], 42);
    EXPECT_EQ(config["A1"], 9);
    // SP is not named in the file. It is derived from the smoke profile choice, and index 2 must
    // give 150.
    EXPECT_EQ(config["SP"], 150);
    // The blink checkbox set to true shows up as bit 0 of F3.
    EXPECT_EQ(config["F3"].get<int>() & 1, 1);
    EXPECT_EQ(config.size(), 10u); // the SEG_C fields
    // The skip notice goes to standard error, so the JSON answer on standard output stays a single
    // document.
    EXPECT_NE(run.err.find("1 line(s) skipped"), std::string::npos) << run.err;
}

// A file that names some settings changes those on the detector and nothing else:
// the rest is the detector's own, never the editor's start-up state (which would
// switch both sensors off and set both addresses to 0).
TEST_F(Cli_dongle, write_changes_only_the_settings_the_file_names)
{
    // The same scene file serves every case. Each run starts the simulated detector from that
    // file, so writes do not build up and every expectation can be based on the read taken once
    // here.
    const std::string scene_path = scene(detector_json());
    const Kestrel_run before = run_kestrel(sim_args(scene_path, {"--json", "read"}));
    ASSERT_EQ(before.status, 0) << before.err;
    const auto read = before.json()["config"];
    struct Case {
        const char* file;
        nlohmann::ordered_json changed; // field -> value after the write
    } cases[] = {
        {"SPE#CSpinEdit_hc$V=42\r\n", {{"HC", 42}}},
        // Optic sensor off is bit 7 of F3.
        {"CKB#CheckBox_optic$C=false\r\n", {{"F3", read["F3"].get<int>() | 0x0080}}},
        // A load choice ticks the +10 mA alarm current (F4 bit 5) through its rule.
        {"CMB#ComboBox_PWM$I=2\r\n", {{"F5", read["F5"].get<int>() | (2 << 5)}, {"F4", read["F4"].get<int>() | 0x0020}}},
        {"CMB#ComboBox_address_2$I=44\r\nCMB#ComboBox_address_1$I=43\r\n", {{"A1", 43}, {"A2", 44}}},
    };
    for (const auto& c : cases) {
        const Kestrel_run run = run_kestrel(sim_args(scene_path, {"--json", "write", folder.write("part.cfg", c.file)}));
        ASSERT_EQ(run.status, 0) << c.file << run.err;
        const auto written = run.json()["config"];
        // Every field the write answers is checked: a named field must hold its new value and all
        // others must hold the value read before.
        for (const auto& [field, value] : written.items()) {
            const auto expected = c.changed.contains(field) ? c.changed[field] : read[field];
            EXPECT_EQ(value, expected) << c.file << field;
        }
    }
}

// --ignore-crc is about reading: a write that did not stick is a failure with it too,
// never the intended values printed as written; the error names the copy kept before.
TEST_F(Cli_dongle, writes_that_do_not_stick_fail_also_when_crc_is_ignored)
{
    folder.write("new.cfg", "SPE#CSpinEdit_hc$V=42\r\n");
    // The simulated detector accepts writes but keeps its memory unchanged, so every verification
    // read-back differs from what was sent.
    const std::string deaf = detector_json(R"("faults": {"ignore_writes": true})");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"write", folder.path("new.cfg")}, verify_failed},
        {{"set-address", "7"}, verify_failed},
        {{"set-ur", "500"}, "Błąd zapisu UR (weryfikacja nie powiodła się)"},
    };
    for (const auto& c : cases) {
        for (bool ignore : {false, true}) {
            // Labels any failure with the command and whether --ignore-crc was given, since the
            // same assertions run six times.
            SCOPED_TRACE(c.args[0] + (ignore ? " --ignore-crc" : ""));
            std::vector<std::string> args{"--json"};
            if (ignore)
                args.push_back("--ignore-crc");
            args.insert(args.end(), c.args.begin(), c.args.end());
            const Kestrel_run run = run_with(deaf, args);
            EXPECT_EQ(run.status, 1);
            const auto doc = run.json();
            EXPECT_EQ(doc["ok"], false);
            // A failed write must not answer a config at all, so the values that were meant to be
            // written never appear as if they had been written.
            EXPECT_FALSE(doc.contains("config"));
            const std::string error = doc["error"].get<std::string>();
            EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
            const std::string image = doc["image"].get<std::string>();
            // The copy of the memory made before the write must lie in the binary's images folder
            // and carry the fixed file-name prefix.
            const std::string images = (std::filesystem::path(kestrel_images_folder()) / "krv58-").string();
            EXPECT_EQ(image.rfind(images, 0), 0u) << image;
            EXPECT_NE(error.find("Zawartość pamięci czujki sprzed zapisu zachowano w pliku: " + image),
                      std::string::npos)
                << error;
        }
    }
    // In text mode the same failure must print no "OK" on standard output and must begin standard
    // error with the verification message.
    const Kestrel_run text = run_with(deaf, {"--ignore-crc", "write", folder.path("new.cfg")});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out.find("OK"), std::string::npos) << text.out;
    EXPECT_EQ(text.err.rfind(verify_failed, 0), 0u) << text.err;
}

TEST_F(Cli_dongle, set_address_and_set_ur_answer_what_was_read_back)
{
    const Kestrel_run address = run_with(detector_json(), {"--json", "set-address", "7"});
    ASSERT_EQ(address.status, 0) << address.out;
    EXPECT_EQ(address.json()["config"]["A1"], 7);
    // set-address also sets bit 5 of F3 (value 32), besides changing A1.
    EXPECT_EQ(address.json()["config"]["F3"].get<int>() & (1 << 5), 1 << 5); // works in a WEL36 panel

    // For both values the answer is exactly UR and URC holding the requested value; set-ur reports
    // no other field.
    for (int ur : {11, 900}) {
        const Kestrel_run run = run_with(detector_json(), {"--json", "set-ur", std::to_string(ur)});
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.json()["config"], (nlohmann::ordered_json{{"UR", ur}, {"URC", ur}}));
    }
}

TEST_F(Cli_dongle, device_progress_lines_go_to_the_debug_log_not_into_the_answer)
{
    const std::string log = folder.path("debug.log");
    // --debug-log comes before the command and receives the device layers' progress lines, which
    // would otherwise reach the console.
    const Kestrel_run run = run_with(detector_json(), {"--json", "--debug-log", log, "set-ur", "500"});
    EXPECT_EQ(run.status, 0);
    run.json(); // one document, untouched by the device layers' console lines
    const std::string text = folder.read("debug.log");
    // Both lines must be in the log file, which proves they were redirected rather than dropped.
    EXPECT_NE(text.find("Connecting to device B...OK"), std::string::npos);
    EXPECT_NE(text.find("Starting write param procedure..."), std::string::npos);
}

} // namespace
} // namespace kw::test
