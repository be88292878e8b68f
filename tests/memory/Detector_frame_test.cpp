#include "memory/Detector_frame.hpp"
#include "memory/MSP430_bootloader.hpp"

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
    f.bytes[4] ^= 0x01;
    EXPECT_FALSE(f.crc_ok());
}

class Erase_recorder : public MSP430_bootloader {
public:
    std::uint32_t erased = 0;
    bool open(const std::string&) override { return true; }
    int read_2_words(std::int32_t, std::uint16_t&, std::uint16_t&) override { return OK; }
    int write_2_words(std::int32_t, std::uint16_t, std::uint16_t) override { return OK; }
    int erase_sector(std::uint32_t a) override { erased = a; return OK; }
    int irq_write() override { return OK; }
    int get_info(std::int32_t&, std::int32_t&) override { return OK; }
    int get_info2(std::int32_t&, std::int32_t&) override { return OK; }
    int read_value(std::int32_t, std::uint16_t&, std::uint16_t&) override { return OK; }
};

TEST(MemoryAccess, FreshAccessorAndEraseSegmentNumbering)
{
    Erase_recorder m;
    EXPECT_FALSE(m.is_open());
    EXPECT_EQ(m.detector_address(), 255);
    m.erase_segment(0);
    EXPECT_EQ(m.erased, 0xC000u);
    m.erase_segment(3);
    EXPECT_EQ(m.erased, 0xC600u);
    EXPECT_EQ(m.reserved_11() + m.reserved_17(), 0);
}

} // namespace
} // namespace kw
