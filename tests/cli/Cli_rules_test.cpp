// The main window's rules that the command line shares as plain functions: the
// temperature plausibility check, the dirt bar, and the address lists it accepts.
#include "cli/Arguments.hpp"
#include "cli/Detector_session.hpp"

#include <gtest/gtest.h>

namespace kw::cli {
namespace {

TEST(Cli_rules, temperatures_within_0_to_40_and_4_apart_pass)
{
    struct Case {
        double T1, T2;
        bool plausible;
    } cases[] = {
        {20.0, 24.0, true}, {20.0, 24.1, false}, {-0.1, 1.0, false}, {0.0, 0.0, true},
        {40.0, 40.0, true}, {40.1, 39.0, false}, {25.0, -3.0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(temperatures_plausible(c.T1, c.T2), c.plausible) << c.T1 << " " << c.T2;
}

TEST(Cli_rules, dirt_runs_from_U0_to_UR_or_URC_below_900)
{
    struct Case {
        std::uint16_t dust, U0, UR, URC;
        std::optional<int> percent;
    } cases[] = {
        {300, 100, 500, 65535, 51},
        {50, 100, 500, 65535, 1},   // below U0 counts as U0 + 1
        {300, 100, 500, 400, 67},   // URC replaces UR
        {300, 100, 100, 65535, std::nullopt}, // UR equal to U0: the bar keeps its place
        {2000, 100, 500, 65535, 100}, // the bar ends at 100
        {900, 500, 100, 65535, 0},  // UR below U0 gives a negative share
    };
    for (const auto& c : cases)
        EXPECT_EQ(dirt_percent(c.dust, c.U0, c.UR, c.URC), c.percent) << c.dust << " " << c.U0 << " " << c.UR;
}

TEST(Cli_rules, address_lists_are_sorted_without_repeats)
{
    EXPECT_EQ(parse_address_list("10-12, 1,5,11"), (std::vector<int>{1, 5, 10, 11, 12}));
    EXPECT_EQ(parse_address_list("0-99").size(), 100u);
    EXPECT_TRUE(parse_address_list(" ").empty());
    for (const char* bad : {"1,", "-1", "1-", "a", "99-100", "5-3", "0x64"})
        EXPECT_THROW(parse_address_list(bad), Usage_error) << bad;
}

TEST(Cli_rules, dongle_addresses_are_loop_addresses_or_universal)
{
    EXPECT_EQ(parse_dongle_address("universal"), 255);
    EXPECT_EQ(parse_dongle_address("255"), 255);
    EXPECT_EQ(parse_dongle_address("0"), 0);
    EXPECT_EQ(parse_dongle_address("99"), 99);
    for (const char* bad : {"100", "250", "254", "", "+5", " 5", "5 "})
        EXPECT_THROW(parse_dongle_address(bad), Usage_error) << bad;
}

} // namespace
} // namespace kw::cli
