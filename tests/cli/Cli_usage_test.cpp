// Wrong usage and unreadable input: exit status 2, one line on standard error that
// names what is wrong, nothing on standard output, and no exchange with a device.
#include "Kestrel_process.hpp"
#include "system/Test_system.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace kw::test {
namespace {

// Runs kestrel with each entry of a table of wrong arguments and unreadable inputs and expects the
// same outcome from all of them. Each Usage_case in usage_cases feeds the parameterised test.
// Unless a case is raw, the test puts --simulate, --virtual-time and a per-case debug log in
// front, and expand replaces any "@name" argument with a path in one folder shared by the whole
// suite, writing prepared contents first. The debug log is then searched for "Connecting" to show
// that no device was reached. A separate test checks that help lists the commands, options and
// exit statuses.
struct Usage_case {
    // The title also names the test instance and its log file, and decides which cases are skipped
    // off POSIX.
    const char* title;
    std::vector<std::string> args; // after --simulate --virtual-time unless raw
    const char* names;             // what the message has to mention
    // Raw cases get no simulation or log options, for cases about those options themselves.
    bool raw = false;
};

class Usage_error_test : public ::testing::TestWithParam<Usage_case> {
protected:
    // One folder for the whole suite, so pipe.cfg is made once and later cases reuse it.
    static void SetUpTestSuite() { folder_ = new Temp_folder; }
    static void TearDownTestSuite() { delete folder_; }
    static Temp_folder* folder_;
};
Temp_folder* Usage_error_test::folder_ = nullptr;

std::vector<std::string> expand(std::vector<std::string> args, const Temp_folder& folder)
{
    // "@name" is a file in the test folder: prepared ones get their content here.
    for (auto& a : args) {
        // Only arguments starting with "@" or holding "=@", such as "--simulate=@typo.json", are
        // rewritten.
        if (a.rfind("@", 0) != 0 && a.find("=@") == std::string::npos)
            continue;
        // The first '@' splits the kept prefix from the name: "--simulate=@typo.json" keeps
        // "--simulate=" and ends in the folder path of typo.json.
        const auto at = a.find('@');
        const std::string name = a.substr(at + 1);
        std::string content;
        // Names with no prepared content, such as missing.cfg or nothere.json, are never written,
        // so they stay missing.
        if (name == "notcfg.cfg")
            content = "this is not a configuration\nat all\n";
        else if (name == "broken.json")
            content = "{\"seed\": 1,\n \"dongle\": {\"present\": tru}\n}";
        else if (name == "typo.json")
            content = R"({"dongle": {"present": true, "detector": {"memory": "factory", "faults": {"no_anwser": 0.5}}}})";
        else if (name == "huge.cfg") // real lines, past any settings file's size
            for (int i = 0; i < 50000; ++i)
                content += "SPE#CSpinEdit_hc$V=42\r\n";
        // The exists check keeps a second case from making the FIFO again; kestrel has to refuse
        // it as not a regular file instead of waiting for data.
        if (name == "pipe.cfg" && !std::filesystem::exists(folder.path(name)))
            make_fifo(folder.path(name)); // a write end never comes
        // huge.cfg is 50000 lines of 23 bytes, 1,150,000 bytes in all, past the 1024 KiB
        // (1,048,576 bytes) limit its cases expect.
        if (!content.empty())
            folder.write(name, content);
        a = a.substr(0, at) + folder.path(name);
    }
    return args;
}

TEST_P(Usage_error_test, exits_2_with_one_line_and_touches_no_device)
{
    const Usage_case& c = GetParam();
    const std::string title = c.title;
    // Cases go by title: /dev/zero and FIFOs exist only on POSIX systems.
    if (!posix_system && (title.find("endless_device") != std::string::npos || title.find("fifo") != std::string::npos))
        GTEST_SKIP() << "no devices or FIFOs among the files here";
    std::vector<std::string> args;
    // Each case logs to its own file named after its title, so one case's exchanges cannot show up
    // in another's check.
    const std::string log = folder_->path(std::string(c.title) + ".log");
    if (!c.raw)
        args = {"--simulate", "--virtual-time", "--debug-log", log};
    for (const auto& a : expand(c.args, *folder_))
        args.push_back(a);

    const Kestrel_run run = run_kestrel(args);

    // Status 2 with nothing on standard output, and exactly one error line that starts with
    // "kestrel: ".
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    const auto lines = run.err_lines();
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("kestrel: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.names), std::string::npos) << lines[0];
    // The device layers log every search and exchange; a wrong input gets none of them.
    EXPECT_EQ(folder_->read(std::string(c.title) + ".log").find("Connecting"), std::string::npos);
}

// names is the text the error line must contain, often the offending option or value, as "6OO"
// with letters O in set_ur_text.
const Usage_case usage_cases[] = {
    {"no_command", {}, "command"},
    {"unknown_command", {"frobnicate"}, "frobnicate"},
    {"unknown_option", {"--colour", "info"}, "--colour"},
    {"unknown_option_after_command", {"info", "--colour"}, "--colour"},
    {"address_too_high", {"--address", "100", "info"}, "--address"},
    {"address_not_number", {"--address", "seven", "info"}, "seven"},
    {"address_broadcast", {"--address", "250", "read"}, "--address"},
    {"cmpl_zero", {"--cmpl", "0", "read"}, "--cmpl"},
    {"cmpl_too_high", {"--cmpl", "32", "read"}, "--cmpl"},
    {"set_address_high", {"set-address", "100"}, "set-address"},
    {"set_address_negative", {"set-address", "-1"}, "set-address"},
    {"set_address_missing", {"set-address"}, "address"},
    {"set_ur_low", {"set-ur", "10"}, "set-ur"},
    {"set_ur_high", {"set-ur", "901"}, "set-ur"},
    {"set_ur_text", {"set-ur", "6OO"}, "6OO"},
    {"list_out_of_range", {"loop", "write-in-system", "1,100"}, "100"},
    {"list_backwards", {"loop", "write-in-system", "19-10"}, "19-10"},
    {"list_empty_item", {"loop", "write-in-system", "1,,2"}, "address list"},
    {"options_too_high", {"loop", "write-options", "256"}, "write-options"},
    {"loop_no_subcommand", {"loop"}, "loop"},
    {"write_no_file", {"write"}, "file"},
    {"write_missing_file", {"write", "@missing.cfg"}, "missing.cfg"},
    {"write_not_a_cfg", {"write", "@notcfg.cfg"}, "notcfg.cfg"},
    {"write_folder", {"write", "/tmp"}, "/tmp"},
    {"cfg_decode_missing", {"cfg", "decode", "@missing.cfg"}, "missing.cfg"},
    {"cfg_decode_endless_device", {"cfg", "decode", "/dev/zero"}, "/dev/zero: not a regular file"},
    {"cfg_decode_fifo", {"cfg", "decode", "@pipe.cfg"}, "pipe.cfg: not a regular file"},
    {"cfg_decode_huge", {"cfg", "decode", "@huge.cfg"}, "huge.cfg: larger than 1024 KiB"},
    {"write_endless_device", {"write", "/dev/zero"}, "/dev/zero: not a regular file"},
    {"write_fifo", {"write", "@pipe.cfg"}, "pipe.cfg: not a regular file"},
    {"write_huge", {"write", "@huge.cfg"}, "huge.cfg: larger than 1024 KiB"},
    {"panel_write_missing_file", {"panel", "--password", "1234", "--address", "5", "write", "@missing.cfg"},
     "missing.cfg"},
    {"production_missing_cfg", {"production", "--read-config", "--write-config", "@missing.cfg"}, "missing.cfg"},
    {"production_write_without_read", {"production", "--write-address", "4"}, "--read-config"},
    {"virtual_time_alone", {"--virtual-time", "info"}, "--virtual-time", true},
    {"scene_missing", {"--simulate=@nothere.json", "info"}, "nothere.json", true},
    {"scene_not_json", {"--simulate=@broken.json", "info"}, "broken.json", true},
    {"scene_unknown_key", {"--simulate=@typo.json", "info"}, "no_anwser", true},
    {"panel_read_no_address", {"panel", "--password", "1234", "read"}, "--address"},
    {"panel_address_high", {"panel", "--password", "1234", "--address", "100", "read"}, "--address"},
    {"panel_no_password", {"panel", "scan"}, "--password"},
    {"panel_password_letters", {"panel", "--password", "12a4", "scan"}, "--password"},
    {"panel_password_long", {"panel", "--password", "12345", "scan"}, "--password"},
    {"production_two_address_steps", {"production", "--read-address", "--write-address", "3"}, "--read-address"},
    {"production_two_ur_steps", {"production", "--read-ur", "--write-ur", "600"}, "--read-ur"},
    {"production_ur_range", {"production", "--write-ur", "5"}, "--write-ur"},
    {"production_increment_alone", {"production", "--auto-increment"}, "--auto-increment"},
    {"production_increment_past_99",
     {"production", "--read-config", "--write-address", "99", "--auto-increment"}, "--auto-increment"},
    {"production_count_zero", {"production", "--count", "0"}, "--count"},
    {"production_u0_range_empty", {"production", "--u0-min", "200", "--u0-max", "100"}, "--u0-min"},
    {"production_t_range_empty", {"production", "--t-min", "500", "--t-max", "400"}, "--t-min"},
    {"monitor_cycles_zero", {"monitor", "--cycles", "0"}, "--cycles"},
    {"save_into_missing_folder", {"read", "--save", "/nonexistent-folder/x.cfg"}, "--save"},
    {"debug_log_unwritable", {"--debug-log", "/nonexistent-folder/x.log", "info"}, "--debug-log"},
};

// Test names come from titles, so each title must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cli, Usage_error_test, ::testing::ValuesIn(usage_cases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(Cli_help, lists_every_command_and_the_exit_statuses)
{
    // Help with the simulation flags still exits 0 and lists every command on standard output.
    const Kestrel_run run = run_kestrel({"--simulate", "--virtual-time", "--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* word : {"info", "read", "write", "set-address", "set-ur", "cfg", "monitor", "panel", "loop",
                             "production", "--simulate", "--virtual-time", "--json", "Exit status"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;

    // Help after a command lists that command's own options.
    const Kestrel_run sub = run_kestrel({"--simulate", "--virtual-time", "production", "--help"});
    EXPECT_EQ(sub.status, 0);
    for (const char* word : {"--write-address", "--auto-increment", "--read-u0-flash", "--count", "--log"})
        EXPECT_NE(sub.out.find(word), std::string::npos) << word;
}

} // namespace
} // namespace kw::test
