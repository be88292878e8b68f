/*
 * Checks the detector link's byte-level pieces: the CRC-8 routine on a fixed digit string, a
 * request frame compared byte for byte, little-endian field access with corruption detection, and
 * a fresh memory accessor's defaults and erase addresses as seen by a recording road.
 */
#include "memory/Detector_frame.hpp"
#include "memory/MSP430_bootloader.hpp"
#include "support/Recording_memory.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace kw {
namespace {

TEST(Crc8Maxim, CheckValueOverDigits)
{
    const char* digits = "123456789";
    EXPECT_EQ(crc8_maxim(reinterpret_cast<const std::uint8_t*>(digits), std::strlen(digits)), 0xA1);
}

TEST(DetectorFrame, ReadTwoWordsRequestIsByteExact)
{
    const auto f = Detector_frame::make(5, detector_command::read_two_words, 0x1000);
    const std::array<std::uint8_t, 9> expected{0x05, 0xBB, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x1F};
    EXPECT_EQ(f.bytes, expected);
    EXPECT_TRUE(f.crc_ok());
}

TEST(DetectorFrame, FieldsAreLittleEndianAndCrcDetectsACorruptByte)
{
    auto f = Detector_frame::make(255, detector_command::write_two_words, 0x1042, 0x1234, 0xABCD);
    EXPECT_EQ(f.operand(), 0x1042);
    EXPECT_EQ(f.word1(), 0x1234);
    EXPECT_EQ(f.word2(), 0xABCD);
    // Flipping a single bit of one byte must be enough to make the CRC check fail.
    f.bytes[4] ^= 0x01;
    EXPECT_FALSE(f.crc_ok());
}

TEST(MemoryAccess, FreshAccessorAndEraseSegmentNumbering)
{
    auto road = std::make_shared<test::Recorded_road>();
    test::Recording_memory m(road);
    EXPECT_FALSE(m.is_open());
    EXPECT_EQ(m.detector_address(), 255);
    m.erase_segment(0);
    m.erase_segment(3);
    // The recording road logs the address given to each erase, which fixes both the base address
    // and the step between segment numbers.
    EXPECT_EQ(road->arguments(test::Recorded_road::Op::erase), (std::vector<std::int32_t>{0xC000, 0xC600}));
    EXPECT_EQ(m.reserved_11() + m.reserved_17(), 0);
}

} // namespace
} // namespace kw
