/*
 * These tests send Loop_module_model one payload at a time; its code in byte 0 picks the action,
 * and a reply echoes that code. 0x60 and 0x62 read two 100-entry flag tables packed into bytes 1
 * to 13, 0x61 writes the in-system table, and 0x70 and 0x71 write and read a 16-bit options word
 * stored low byte first. Forced faults hit a given command by count, and random faults replay from
 * the seed.
 */
#include "sim/Loop_module_model.hpp"

#include <gtest/gtest.h>

namespace kw {
namespace {

Sim_payload command(std::uint8_t code)
{
    Sim_payload p{};
    p[0] = code;
    return p;
}

Loop_module_setup tables()
{
    Loop_module_setup s;
    s.in_system[1] = s.in_system[2] = s.in_system[99] = true;
    s.present[0] = s.present[8] = s.present[96] = true;
    s.options = 0x1234;
    return s;
}

TEST(Loop_module_model, reads_packed_tables_and_option_word)
{
    Loop_module_model m(tables());
    auto r = m.handle(command(0x60));
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[0], 0x60);
    // Flag n is bit n%8 of byte 1 + n/8. Flags 1 and 2 give 0x06 in byte 1, and flag 99 gives bit
    // 3 of byte 13.
    EXPECT_EQ((*r)[1], 0x06); // flags 1 and 2
    EXPECT_EQ((*r)[13], 0x08); // flag 99 is bit 3 of byte 13
    r = m.handle(command(0x62));
    // The present flags 0, 8 and 96 each land on bit 0 of bytes 1, 2 and 13.
    EXPECT_EQ((*r)[1], 0x01);
    EXPECT_EQ((*r)[2], 0x01);
    EXPECT_EQ((*r)[13], 0x01);
    r = m.handle(command(0x71));
    EXPECT_EQ((*r)[1], 0x34);
    EXPECT_EQ((*r)[2], 0x12);
}

TEST(Loop_module_model, writes_tables_and_option_word)
{
    Loop_module_model m(tables());
    Sim_payload w = command(0x61);
    w[1] = 0x80;  // flag 7
    // 0xF4 sets bits 2, 4, 5, 6 and 7 of byte 13. Bit 2 is flag 98; the higher bits would be flags
    // 100 to 103, which the 100-entry table does not have.
    w[13] = 0xF4; // flag 98; bits 4..7 beyond flag 99 are ignored
    auto r = m.handle(w);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[0], 0x61);
    std::array<bool, 100> expected{};
    expected[7] = expected[98] = true;
    EXPECT_EQ(m.in_system(), expected);

    Sim_payload o = command(0x70);
    o[1] = 0xCD;
    o[2] = 0xAB;
    m.handle(o);
    EXPECT_EQ(m.options(), 0xABCD);
    EXPECT_EQ((*m.handle(command(0x71)))[1], 0xCD);
}

TEST(Loop_module_model, faults)
{
    Loop_module_model m(tables());
    m.force_fault(2, Loop_module_fault::no_answer);
    m.force_fault(3, Loop_module_fault::wrong_echo);
    // The first command is clean, the second gets no answer, and the third answers with another
    // code. command_count counts all three, the lost one included.
    EXPECT_TRUE(m.handle(command(0x60)));
    EXPECT_FALSE(m.handle(command(0x60)));
    EXPECT_NE((*m.handle(command(0x60)))[0], 0x60);
    EXPECT_EQ(m.command_count(), 3u);

    Loop_module_setup s = tables();
    s.faults.no_answer = 0.5;
    s.seed = 11;
    Loop_module_model a(s), b(s);
    int lost = 0;
    for (int i = 0; i < 100; ++i) {
        const bool got_a = a.handle(command(0x71)).has_value();
        EXPECT_EQ(got_a, b.handle(command(0x71)).has_value());
        lost += !got_a;
    }
    // a and b share seed 11, so they lose the same commands. At 0.5, the number lost out of 100 is
    // expected to stay well inside 20 to 80.
    EXPECT_GT(lost, 20);
    EXPECT_LT(lost, 80);
}

} // namespace
} // namespace kw
