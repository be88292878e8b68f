#include "platform/Convert.hpp"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(Convert, HexShowsAtLeastTheDigitsAskedForAndNeverCutsAValue)
{
    struct Case {
        std::uint32_t value;
        int digits;
        const char* text;
    } cases[] = {
        {0, 4, "0x0000"},        {0x1a, 4, "0x001a"},      {0xBA5B, 4, "0xba5b"},
        {0x12345, 4, "0x12345"}, // an address past 16 bits keeps its top digit
        {0xdeadbeef, 8, "0xdeadbeef"}, {0x1234, 8, "0x00001234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert::hex(c.value, c.digits), c.text) << c.value;
    EXPECT_EQ(convert::hex4(0xF1), "0x00f1");
}

TEST(Convert, ProgramCodeIsTheInformationByteThenTheValue)
{
    struct Case {
        std::int32_t info;
        std::int32_t value;
        const char* text;
    } cases[] = {
        {62, 0x1234, "0x3e1234"},
        {0x0A, 0x0B, "0x0a0b"},       // each part at least two digits, as shown since ever
        {0x13e, 0x51234, "0x3e1234"}, // wider numbers are cut to a byte and a word
        {-1, -1, "0xffffff"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert::program_code(c.info, c.value), c.text) << c.info << " " << c.value;
}

} // namespace
} // namespace kw
