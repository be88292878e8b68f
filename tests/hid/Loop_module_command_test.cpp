// One loop-module command as the window and kestrel run it, on the default scene's
// dongle and loop module (in system 1, 2; present 1, 2, 3; options 5), with one change
// per case.
#include "hid/Loop_module_command.hpp"
#include "sim/Scene.hpp"
#include "support/Recording_context.hpp"

#include <gtest/gtest.h>

namespace kw {
namespace {

// One row per case. change is null when the default scene is used as is. addresses and options are
// compared only when ok is true.
struct Command_case {
    const char* name;
    Loop_command command;
    std::function<void(Scene_devices&)> change; // the one change to the default scene
    std::vector<std::string> lines;            // what the command logs
    bool ok;
    std::vector<int> addresses; // read or written
    std::uint16_t options;      // read or written
};

// The table handed to every command: the first, a middle and the last of the 100 addresses.
const std::vector<int> written{0, 7, 99};

// Entries not listed stay 0 from the value-initialized table, so {1, 5, 17} sets exactly those
// three.
Loop_flags flags_of(const std::vector<int>& addresses)
{
    Loop_flags flags{};
    for (int a : addresses)
        flags[std::size_t(a)] = 1;
    return flags;
}

// write_options is given 0xBEEF, but the outcome and the module both end with 0xEF, so only the
// low byte goes out. module_silent makes the module's next command go unanswered.
const Command_case command_cases[] = {
    {"read_present", Loop_command::read_present, nullptr, {"Odczyt adresów obecnych...", "OK"}, true, {1, 2, 3}, 0},
    {"read_in_system", Loop_command::read_in_system, nullptr,
     {"Odczyt adresów \"w systemie\"...", "OK"}, true, {1, 2}, 0},
    {"write_in_system", Loop_command::write_in_system, nullptr,
     {"Zapis adresów \"w systemie\"...", "OK"}, true, written, 0},
    {"read_options", Loop_command::read_options, nullptr, {"Odczyt opcji TOV39...", "OK"}, true, {}, 5},
    {"write_options_keeps_the_low_byte", Loop_command::write_options, nullptr,
     {"Zapis opcji TOV39...", "OK"}, true, {}, 0xEF},
    {"no_dongle", Loop_command::read_options, [](Scene_devices& d) { d.dongle->set_present(false); },
     {"Odczyt opcji TOV39...", "Błąd połączenia z modułem TOV (problem po stronie USB)"}, false, {}, 0},
    {"module_silent", Loop_command::read_present,
     [](Scene_devices& d) { d.loop_module->force_fault(d.loop_module->command_count() + 1, Loop_module_fault::no_answer); },
     {"Odczyt adresów obecnych...", "Błąd połączenia z modułem TOV (problem po stronie modułu TOV)"}, false, {}, 0},
};

class Loop_module_command_test : public ::testing::TestWithParam<Command_case> {};

TEST_P(Loop_module_command_test, logs_its_lines_and_answers_what_it_read_or_sent)
{
    const Command_case& c = GetParam();
    Virtual_clock clock;
    test::Recording_context context;
    Sim_platform platform(clock);
    Scene_devices devices = build_scene(default_scene(), platform);
    if (c.change)
        c.change(devices);

    std::vector<std::string> lines;
    // Every case passes the same table and option word. The callback keeps the log lines in the
    // order the command writes them.
    const Loop_outcome outcome = run_loop_command(platform, clock, context, c.command, flags_of(written), 0xBEEF,
                                                  [&](const std::string& line) { lines.push_back(line); });
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(outcome.ok, c.ok);
    // A failed command leaves no flags or options worth comparing, so the case ends here.
    if (!c.ok)
        return;
    EXPECT_EQ(flagged_addresses(outcome.flags), c.addresses);
    EXPECT_EQ(outcome.options, c.options);
    // After a write, the module's own table is checked at all 100 addresses, not just the outcome.
    if (c.command == Loop_command::write_in_system) {
        for (int a = 0; a < 100; ++a)
            EXPECT_EQ(devices.loop_module->in_system()[std::size_t(a)], flags_of(written)[std::size_t(a)] != 0) << a;
    }
    if (c.command == Loop_command::write_options)
        EXPECT_EQ(devices.loop_module->options(), 0xEF);
}

INSTANTIATE_TEST_SUITE_P(Loop_module, Loop_module_command_test, ::testing::ValuesIn(command_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Loop_module_table_lines, heading_list_and_sum)
{
    // The heading, then each address followed by ", ", then the count. An empty table gives an
    // empty middle line and "Suma: 0".
    EXPECT_EQ(address_table_lines(Loop_command::read_present, flags_of({1, 5, 17})),
              (std::vector<std::string>{"Adresy obecne: ", "1, 5, 17, ", "Suma: 3"}));
    EXPECT_EQ(address_table_lines(Loop_command::write_in_system, Loop_flags{}),
              (std::vector<std::string>{"Adresy w systemie: ", "", "Suma: 0"}));
}

} // namespace
} // namespace kw
