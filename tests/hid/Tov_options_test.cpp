// The TOV39 option byte, bit by bit.
#include "hid/Tov_options.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace kw {
namespace {

TEST(Tov_options, bits_in_order)
{
    // Only the low eight bits map to fields, so 0xFFFF reads back as 0x00FF.
    const Tov_options all = Tov_options::from_word(0xFFFF);
    EXPECT_EQ(all.word(), 0x00FF) << "the high byte is not kept";
    // Each field paired with its mask, from bit 0 up to bit 7.
    const std::pair<std::uint16_t, bool Tov_options::*> bits[] = {
        {0x01, &Tov_options::alarm_relay_nc},  {0x02, &Tov_options::fault_relay_nc},
        {0x04, &Tov_options::auto_reset},      {0x08, &Tov_options::double_alarm},
        {0x10, &Tov_options::alarm_delay},     {0x20, &Tov_options::second_alarm_delay},
        {0x40, &Tov_options::additional_reset}, {0x80, &Tov_options::lock_malfunction},
    };
    // Each bit is checked both ways. Decoding the lone bit sets its field and encodes back to the
    // same word. Setting only that field on a default object encodes to that bit, so every other
    // field starts false.
    for (const auto& [bit, field] : bits) {
        const Tov_options one = Tov_options::from_word(bit);
        EXPECT_TRUE(one.*field) << bit;
        EXPECT_EQ(one.word(), bit);
        Tov_options built;
        built.*field = true;
        EXPECT_EQ(built.word(), bit);
    }
}

} // namespace
} // namespace kw
