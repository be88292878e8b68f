// The command line: the operator's two switches are compared exactly; our own
// options take their values in either form.
#include "app/Launch_options.hpp"

#include <gtest/gtest.h>

namespace kw {
namespace {

// Each case lists the arguments and whether the production and panel switches should be seen.
// parse_launch_options and has_switch must agree on every case, so changing how one of them
// matches fails here.
TEST(Launch_options, the_operator_switches_are_compared_exactly)
{
    struct Case {
        QStringList args;
        bool production, panel;
    };
    // Only the exact spellings "/prod" and "/wel" count. Upper case, a missing slash, a leading
    // dash or a trailing space each leave the switch off. A switch is found at any position, as
    // the third case shows with "/prod" last.
    const Case cases[] = {
        {{"/prod"}, true, false},
        {{"/wel"}, false, true},
        {{"/wel", "x", "/prod"}, true, true},
        {{"/PROD"}, false, false},
        {{"/Wel"}, false, false},
        {{"prod"}, false, false},
        {{"/prod "}, false, false},
        {{"-prod"}, false, false},
        {{}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Launch_options o = parse_launch_options(c.args);
        EXPECT_EQ(o.production, c.production);
        EXPECT_EQ(o.panel, c.panel);
        EXPECT_EQ(has_switch(c.args, "/prod"), c.production);
        EXPECT_EQ(has_switch(c.args, "/wel"), c.panel);
    }
}

TEST(Launch_options, our_options_and_their_values)
{
    // A value can follow "=" or come as the next argument. The unknown "--other" is passed over
    // without adding to problems.
    const Launch_options o = parse_launch_options(
        {"--simulate=scenes/two.json", "--debug-log", "/tmp/log.txt", "--screenshot=docs", "--bench", "--other"});
    EXPECT_TRUE(o.simulate);
    EXPECT_EQ(o.scene_path, "scenes/two.json");
    EXPECT_EQ(o.debug_log_path, "/tmp/log.txt");
    EXPECT_EQ(o.screenshot_dir, "docs");
    EXPECT_TRUE(o.bench);
    EXPECT_TRUE(o.problems.isEmpty());

    // "--simulate" with no value still turns simulation on and leaves scene_path empty.
    const Launch_options plain = parse_launch_options({"--simulate", "--debug-log=d.log"});
    EXPECT_TRUE(plain.simulate);
    EXPECT_TRUE(plain.scene_path.isEmpty());
    EXPECT_EQ(plain.debug_log_path, "d.log");
}

TEST(Launch_options, an_option_without_its_value_is_a_problem)
{
    // A value-taking option that is the last argument, or one with nothing after "=", each give
    // exactly one problem.
    EXPECT_EQ(parse_launch_options({"--debug-log"}).problems.size(), 1);
    EXPECT_EQ(parse_launch_options({"--screenshot="}).problems.size(), 1);
    // A switch after an option is taken as its value, as on any command line.
    EXPECT_EQ(parse_launch_options({"--debug-log", "/prod"}).debug_log_path, "/prod");
}

} // namespace
} // namespace kw
