/*
 * Checks Sim_direct_bootloader, which serves the MSP430_bootloader calls straight from a
 * Detector_model with no platform or clock between them. One table of operations covers every call
 * tested, and each operation does exactly one exchange. The tests show how model faults map to
 * result codes, what an unopened or unplugged link returns, and how broadcast and foreign
 * addresses behave.
 */
#include "sim/Detector_factory.hpp"
#include "sim/direct/Sim_direct_bootloader.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace kw {
namespace {

using Operation = std::function<int(MSP430_bootloader&)>;

struct Op {
    const char* name;
    Operation run;
};

// Every operation returns the bootloader's int result code, so the loops below can compare any of
// them against one expected code.
const Op operations[] = {
    {"read", [](MSP430_bootloader& b) { std::uint16_t w1 = 0, w2 = 0; return b.read_2_words(0x1040, w1, w2); }},
    {"write", [](MSP430_bootloader& b) { return b.write_2_words(0x1054, 1, 2); }},
    {"erase", [](MSP430_bootloader& b) { return b.erase_sector(0x1040); }},
    {"value", [](MSP430_bootloader& b) { std::uint16_t w1 = 0, w2 = 0; return b.read_value(2, w1, w2); }},
    {"info", [](MSP430_bootloader& b) { std::int32_t i = 0, v = 0; return b.get_info(i, v); }},
};

TEST(Sim_direct_bootloader, fault_maps_to_result_code)
{
    const std::pair<Detector_fault, int> faults[] = {
        {Detector_fault::none, OK},
        {Detector_fault::no_answer, NO_ANSWER},
        {Detector_fault::bad_crc, CRC_ERROR},
        {Detector_fault::reject_ce, CRC_ERROR},
        {Detector_fault::wrong_echo, DATA_ERROR},
    };
    for (const auto& op : operations) {
        for (const auto& [fault, code] : faults) {
            SCOPED_TRACE(std::string(op.name) + " fault " + std::to_string(int(fault)));
            Detector_model d;
            // A fresh model per case keeps a fault from one pairing from leaking into the next.
            d.force_fault(1, fault);
            Sim_direct_bootloader b(d);
            ASSERT_TRUE(b.open("B"));
            EXPECT_EQ(op.run(b), code);
            // Exactly one exchange per call shows that no result code above comes from a retry.
            EXPECT_EQ(b.exchange_count(), 1u);
        }
    }
}

TEST(Sim_direct_bootloader, not_open_and_gone)
{
    Detector_model d;
    Sim_direct_bootloader b(d);
    EXPECT_FALSE(b.is_open());
    for (const auto& op : operations)
        EXPECT_EQ(op.run(b), LINK_ERROR) << op.name;
    // An unopened bootloader returns LINK_ERROR before it reaches the model.
    EXPECT_EQ(d.exchange_count(), 0u);
    b.open("B");
    d.set_plugged(false);
    for (const auto& op : operations)
        EXPECT_EQ(op.run(b), NO_ANSWER) << op.name;
}

TEST(Sim_direct_bootloader, values_and_echo_rules)
{
    Detector_model d;
    Sim_direct_bootloader b(d);
    b.open("B");
    std::uint16_t w1 = 0, w2 = 0;
    ASSERT_EQ(b.read_2_words(0x1048, w1, w2), OK);
    EXPECT_EQ(w1, detector_factory::ANS);
    EXPECT_EQ(w2, detector_factory::ALM);
    std::int32_t info = 0, value = 0;
    ASSERT_EQ(b.get_info(info, value), OK);
    EXPECT_EQ(info, 62);
    EXPECT_EQ(value, 4660);
    // get_info2 on the default model comes back as a data error, not as a link or answer failure.
    EXPECT_EQ(b.get_info2(info, value), DATA_ERROR);

    // Only the low 16 bits travel, so the echo can never match.
    w1 = w2 = 7;
    EXPECT_EQ(b.read_2_words(0x11048, w1, w2), DATA_ERROR);
    EXPECT_EQ(w1, 7);

    // Broadcast: carried out, no answer expected, out words untouched.
    b.set_detector_address(254);
    EXPECT_EQ(b.erase_sector(0x1040), OK);
    // The broadcast erase leaves 0xFFFF at the erased address, so the model carried it out.
    EXPECT_EQ(d.word(0x1040), 0xFFFF);
    EXPECT_EQ(b.read_value(3, w1, w2), OK);
    EXPECT_EQ(w1, 7);

    // Another detector's address: nothing answers.
    b.set_detector_address(42);
    EXPECT_EQ(b.read_2_words(0x1040, w1, w2), NO_ANSWER);
}

} // namespace
} // namespace kw
