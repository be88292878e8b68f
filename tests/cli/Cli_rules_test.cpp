// The address lists the command line accepts.
#include "cli/Arguments.hpp"

#include <gtest/gtest.h>

namespace kw::cli {
namespace {

// Checks the command line's two address parsers: parse_address_list turns commas and ranges into a
// sorted list without repeats within 0 to 99, empty for blank text, and throws Usage_error on
// anything else; parse_dongle_address takes 0 to 99 or 255, written as a number or as "universal".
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
