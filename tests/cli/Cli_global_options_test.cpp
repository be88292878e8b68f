// The global options hold on either side of the command, every command's help lists
// them, and with --json a usage error is also a JSON answer.
#include "Kestrel_process.hpp"

#include <gtest/gtest.h>

namespace kw::test {
namespace {

// One case is a single command line spelled twice. Only the position of the options differs; the
// words are the same.
struct Order_case {
    const char* title;
    std::vector<std::string> before; // the options first, then the command
    std::vector<std::string> after;  // the same words, options behind the command
};

// Value-parameterised fixture; each Order_case becomes its own test, named by its title.
class Option_order_test : public ::testing::TestWithParam<Order_case> {};

TEST_P(Option_order_test, options_behind_the_command_give_the_same_answer)
{
    const Order_case& c = GetParam();
    const Kestrel_run before = run_kestrel(c.before);
    const Kestrel_run after = run_kestrel(c.after);

    // The first spelling must succeed on its own, or comparing it with the second spelling proves
    // nothing.
    ASSERT_EQ(before.status, 0) << before.err;
    EXPECT_EQ(after.status, 0) << after.err;
    // Standard output and standard error must match byte for byte, not just in exit status.
    EXPECT_EQ(after.out, before.out);
    EXPECT_EQ(after.err, before.err);
}

const Order_case order_cases[] = {
    {"info_json",
     {"--simulate", "--virtual-time", "--json", "info"},
     {"info", "--json", "--virtual-time", "--simulate"}},
    {"read_address_and_cmpl",
     {"--simulate", "--virtual-time", "--address", "universal", "--cmpl", "3", "--json", "read"},
     {"read", "--cmpl", "3", "--json", "--simulate", "--address", "universal", "--virtual-time"}},
    {"options_on_both_sides",
     {"--simulate", "--virtual-time", "--ignore-crc", "read", "--ignore-temperature"},
     {"--simulate", "read", "--ignore-temperature", "--virtual-time", "--ignore-crc"}},
    {"nested_command",
     {"--simulate", "--virtual-time", "--json", "loop", "read-options"},
     {"loop", "read-options", "--json", "--simulate", "--virtual-time"}},
    // panel's own options after its command, the global ones after both
    {"panel_scan",
     {"--simulate", "--virtual-time", "--json", "panel", "--password", "1234", "scan"},
     {"panel", "scan", "--password", "1234", "--json", "--simulate", "--virtual-time"}},
};

// The name generator turns each title into the test name, so titles must be unique and use only
// letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cli, Option_order_test, ::testing::ValuesIn(order_cases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(Cli_option_order, panel_address_behind_the_command_is_the_loop_address)
{
    // panel has an --address of its own; behind "panel read" it is that one, not the
    // dongle road's.
    const Kestrel_run run = run_kestrel(
        {"--simulate", "--virtual-time", "panel", "--password", "1234", "read", "--address", "5", "--json"});
    // Exit 0 with ok true shows that address 5 went to the panel command. Address 5 is on the
    // built-in loop.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.json()["ok"].get<bool>());
}

TEST(Cli_help, every_command_lists_the_options_it_takes_from_around_it)
{
    // Covers top-level, nested, panel and loop commands; --help is appended after the command
    // words, not before them.
    const std::vector<std::vector<std::string>> commands = {
        {"info"}, {"read"}, {"write"}, {"set-ur"}, {"cfg", "decode"}, {"monitor"},
        {"panel", "scan"}, {"panel", "write"}, {"loop", "write-options"}, {"production"},
    };
    for (const auto& command : commands) {
        std::vector<std::string> args = command;
        args.push_back("--help");
        const Kestrel_run run = run_kestrel(args);
        EXPECT_EQ(run.status, 0) << command.back();
        // Every help page must name each global option and say that the options may stand before
        // or after the command.
        for (const char* option : {"--simulate", "--address", "--cmpl", "--ignore-crc", "--json", "--debug-log",
                                   "--virtual-time", "before or after the command"})
            EXPECT_NE(run.out.find(option), std::string::npos) << command.back() << " help lacks " << option;
        // Only the panel commands take --password, so only their help is checked for it.
        if (command.front() == "panel") {
            EXPECT_NE(run.out.find("--password"), std::string::npos) << command.back();
        }
    }
}

struct Json_usage_case {
    const char* title;
    std::vector<std::string> args;
    const char* names; // what the error text has to mention
};

// Value-parameterised fixture for usage errors given with --json, one test per Json_usage_case
// title.
class Json_usage_error_test : public ::testing::TestWithParam<Json_usage_case> {};

TEST_P(Json_usage_error_test, answers_ok_false_on_standard_output_and_the_line_on_standard_error)
{
    const Json_usage_case& c = GetParam();
    const Kestrel_run run = run_kestrel(c.args);

    // Usage errors exit with 2, unlike device failures, which exit with 1.
    EXPECT_EQ(run.status, 2) << run.err;
    const auto doc = run.json();
    ASSERT_TRUE(doc.is_object()) << run.out;
    EXPECT_EQ(doc["ok"], false);
    ASSERT_TRUE(doc["error"].is_string());
    const std::string error = doc["error"];
    EXPECT_NE(error.find(c.names), std::string::npos) << error;
    // Standard error must hold exactly one line, and that line must be the JSON error text
    // prefixed with "kestrel: ".
    const auto lines = run.err_lines();
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0], "kestrel: " + error);
}

// set-ur 5 is refused as a usage error whether --json comes before or after it. A cfg file that
// cannot be read also counts as a usage error.
const Json_usage_case json_usage_cases[] = {
    {"json_before", {"--simulate", "--virtual-time", "--json", "set-ur", "5"}, "set-ur"},
    {"json_after", {"--simulate", "--virtual-time", "set-ur", "5", "--json"}, "set-ur"},
    {"unparsable_line", {"--json", "frobnicate"}, "frobnicate"},
    {"unknown_option_after_json", {"info", "--json", "--colour"}, "--colour"},
    {"unreadable_file", {"--simulate", "--virtual-time", "cfg", "decode", "/nonexistent/x.cfg", "--json"},
     "/nonexistent/x.cfg"},
    {"no_command", {"--json"}, "command"},
};

INSTANTIATE_TEST_SUITE_P(Cli, Json_usage_error_test, ::testing::ValuesIn(json_usage_cases),
                         [](const auto& info) { return std::string(info.param.title); });

} // namespace
} // namespace kw::test
