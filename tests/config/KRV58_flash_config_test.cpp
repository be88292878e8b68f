/*
 * These tests check the building blocks of the KRV58 flash configuration. They cover the CRC
 * function and how it turns words into bytes, and the address map that places each field and CRC
 * word inside segments D, C and B. They check the builders that lay fields, erased filler and CRC
 * into a 32-word segment image, and the bit helpers, which ignore bit numbers outside 0 to 15.
 * They also check the flag and profile tables and the all-zero default record. The other test
 * files rely on these images matching what the procedures compute on a read.
 */
#include "config/KRV58_flash_config.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kw {
namespace {

// 0x29B1 is the catalogued check value of CRC-16/CCITT-FALSE over the ASCII digits 1 to 9, which
// ties crc16_ccitt_false to that standard variant.
TEST(SegmentCrc, CheckValues)
{
    const char* digits = "123456789";
    EXPECT_EQ(crc16_ccitt_false(reinterpret_cast<const std::uint8_t*>(digits), std::strlen(digits)), 0x29B1);

    const std::vector<std::uint8_t> erased(30, 0xFF);
    // These two values are what the procedure tests later expect as calculated CRCs for an erased
    // detector (24509 is 0x5FBD).
    EXPECT_EQ(crc16_ccitt_false(erased.data(), 30), 0x5FBD); // an erased SEG_C or SEG_D
    EXPECT_EQ(crc16_ccitt_false(erased.data(), 2), 0x0000);  // an erased SEG_B
}

// image_crc feeds each 16-bit word as low byte then high byte. 0x3231 gives '1' then '2', and a
// byte count of 3 takes only the low byte of word 1.
TEST(SegmentCrc, ImageCrcTakesTheLowByteOfEachWordFirst)
{
    Segment_image image;
    image.fill(0xFFFF);
    image[0] = 0x3231; // bytes "12" in memory order
    image[1] = 0x3433;
    const std::uint8_t bytes[] = {'1', '2', '3', '4'};
    EXPECT_EQ(image_crc(image, 4), crc16_ccitt_false(bytes, 4));
    EXPECT_EQ(image_crc(image, 3), crc16_ccitt_false(bytes, 3));
}

TEST(SegmentMap, CrcWordSitsRightBehindTheCoveredBytes)
{
    struct Case {
        std::uint16_t base, crc_address;
        std::size_t covered;
    };
    // A CRC word sits at base plus the covered byte count: 0x1000 + 30 = 0x101E and 0x1080 + 2 =
    // 0x1082. Segments without a CRC answer 0 for both.
    for (const Case& c : {Case{0x1000, 0x101E, 30}, Case{0x1040, 0x105E, 30}, Case{0x1080, 0x1082, 2},
                          Case{0x10C0, 0, 0}, Case{0xFC00, 0, 0}}) {
        EXPECT_EQ(crc_address_of(c.base), c.crc_address) << std::hex << c.base;
        EXPECT_EQ(crc_covered_bytes(c.base), c.covered) << std::hex << c.base;
    }
}

TEST(SegmentMap, FieldAddressesAreTheirSegmentWords)
{
    namespace a = krv58::address;
    struct Case {
        const char* field;
        std::uint16_t address, base;
        int word;
    };
    const Case cases[] = {
        {"F3", a::F3, krv58::SEG_C, 0},   {"A1", a::A1, krv58::SEG_C, 1},     {"A2", a::A2, krv58::SEG_C, 2},
        {"F4", a::F4, krv58::SEG_C, 3},   {"ANS", a::ANS, krv58::SEG_C, 4},   {"ALM", a::ALM, krv58::SEG_C, 5},
        {"SP", a::SP, krv58::SEG_C, 6},   {"HC", a::HC, krv58::SEG_C, 7},     {"F5", a::F5, krv58::SEG_C, 8},
        {"ST", a::ST, krv58::SEG_C, 9},   {"CRC_C", a::CRC_C, krv58::SEG_C, 15},
        {"F", a::F, krv58::SEG_D, 0},     {"UR", a::UR, krv58::SEG_D, 1},     {"SMD", a::SMD, krv58::SEG_D, 2},
        {"F2", a::F2, krv58::SEG_D, 3},   {"D", a::D, krv58::SEG_D, 4},       {"T", a::T, krv58::SEG_D, 5},
        {"WID", a::WID, krv58::SEG_D, 6}, {"STATUS", a::STATUS, krv58::SEG_D, 7},
        {"U0", a::U0, krv58::SEG_D, 8},   {"CRC_D", a::CRC_D, krv58::SEG_D, 15},
        {"URC", a::URC, krv58::SEG_B, 0}, {"CRC_B", a::CRC_B, krv58::SEG_B, 1},
    };
    // Each field is at base + 2 × word index; for example CRC_C, word 15 of 0x1040, is 0x105E.
    for (const Case& c : cases)
        EXPECT_EQ(c.address, c.base + 2 * c.word) << c.field;
    EXPECT_EQ(krv58::SEG_D, 0x1000);
    EXPECT_EQ(krv58::SEG_C, 0x1040);
    EXPECT_EQ(krv58::SEG_B, 0x1080);
    EXPECT_EQ(krv58::SEG_A, 0x10C0);
    EXPECT_EQ(krv58::SEG_backup, 0xFC00);
}

// SEG_C holds ten fields in words 0 to 9 and erased words 10 to 14. Word 15 is the CRC over those
// 30 bytes, and words 16 to 31 are erased. F is set only to show that a SEG_D field does not leak
// into this image.
TEST(SegmentImage, SEG_C_HasFieldsThenErasedWordsThenCrc)
{
    KRV58_flash_config c;
    c.F3 = 0x1234;
    c.A1 = 7;
    c.A2 = 99;
    c.F4 = 0x0800;
    c.ANS = 10;
    c.ALM = 50;
    c.SP = 100;
    c.HC = 3;
    c.F5 = 0x0060;
    c.ST = 65535;
    c.F = 0xAAAA; // not in SEG_C
    const Segment_image image = build_SEG_C_image(c);

    const std::uint16_t fields[] = {0x1234, 7, 99, 0x0800, 10, 50, 100, 3, 0x0060, 65535};
    std::vector<std::uint8_t> bytes;
    // Builds the expected little-endian byte stream of words 0 to 14 so the CRC can be recomputed
    // independently.
    for (int i = 0; i < 15; ++i) {
        const std::uint16_t w = i < 10 ? fields[i] : 0xFFFF;
        EXPECT_EQ(image[i], w) << "word " << i;
        bytes.push_back(std::uint8_t(w & 0xFF));
        bytes.push_back(std::uint8_t(w >> 8));
    }
    EXPECT_EQ(image[15], crc16_ccitt_false(bytes.data(), bytes.size()));
    for (int i = 16; i < 32; ++i)
        EXPECT_EQ(image[i], 0xFFFF) << "word " << i;
}

// SEG_D follows the same layout with nine fields. SEG_B has only URC in word 0 and the CRC of its
// two bytes in word 1: 600 is 0x0258, so the bytes are 0x58 and 0x02.
TEST(SegmentImage, SEG_D_AndSEG_B)
{
    KRV58_flash_config c;
    c.F = 1, c.UR = 600, c.SMD = 3, c.F2 = 4, c.D = 5, c.T = 6, c.WID = 7, c.STATUS = 8, c.U0 = 120;
    c.URC = 600;
    const Segment_image d = build_SEG_D_image(c);
    const std::uint16_t fields[] = {1, 600, 3, 4, 5, 6, 7, 8, 120};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(d[i], fields[i]);
    for (int i = 9; i < 15; ++i)
        EXPECT_EQ(d[i], 0xFFFF);
    EXPECT_EQ(d[15], image_crc(d, 30));

    const Segment_image b = build_SEG_B_image(600);
    const std::uint8_t urc[] = {600 & 0xFF, 600 >> 8};
    EXPECT_EQ(b[0], 600);
    EXPECT_EQ(b[1], crc16_ccitt_false(urc, 2));
    for (int i = 2; i < 32; ++i)
        EXPECT_EQ(b[i], 0xFFFF);
}

// build_segment_image takes the raw field words for a segment: 10 for C, 9 for D and 1 for B. With
// every field erased the CRCs come out as 0x5FBD and 0x0000, neither equal to an erased CRC word
// of 0xFFFF.
TEST(SegmentImage, ErasedFieldsGiveTheErasedCrcsWhichAnErasedCrcWordFails)
{
    const std::array<std::uint16_t, 10> erased{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                                0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(build_segment_image(krv58::SEG_C, erased)[15], 0x5FBD);
    EXPECT_EQ(build_segment_image(krv58::SEG_D, std::span(erased).first(9))[15], 0x5FBD);
    EXPECT_EQ(build_segment_image(krv58::SEG_B, std::span(erased).first(1))[1], 0x0000);
}

TEST(BitOperations, TestSetClearAndOutOfRangeBits)
{
    struct Case {
        std::uint16_t word;
        int bit;
        bool test;
        std::uint16_t after_set, after_clear;
    };
    // Bits 0 to 15 behave normally, e.g. clearing bit 5 of 0x00F0 gives 0x00D0. Bits 16, 31 and -1
    // test false, and setting or clearing them leaves the word unchanged.
    const Case cases[] = {
        {0x0000, 0, false, 0x0001, 0x0000}, {0x0001, 0, true, 0x0001, 0x0000},
        {0x8000, 15, true, 0x8000, 0x0000}, {0x0000, 15, false, 0x8000, 0x0000},
        {0x00F0, 5, true, 0x00F0, 0x00D0},  {0xFFFF, 16, false, 0xFFFF, 0xFFFF},
        {0xFFFF, -1, false, 0xFFFF, 0xFFFF}, {0x0000, 31, false, 0x0000, 0x0000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bit_operations::test_bit(c.word, c.bit), c.test) << c.word << " bit " << c.bit;
        std::uint16_t w = c.word;
        Bit_operations::set_bit(w, c.bit);
        EXPECT_EQ(w, c.after_set) << c.word << " bit " << c.bit;
        w = c.word;
        Bit_operations::clear_bit(w, c.bit);
        EXPECT_EQ(w, c.after_clear) << c.word << " bit " << c.bit;
    }
}

TEST(FlagTables, ModeBitsPwmAndProfiles)
{
    EXPECT_EQ(krv58::F4_bit::mode_A, 11);
    EXPECT_EQ(krv58::F4_bit::mode_W, 12);
    EXPECT_EQ(krv58::F4_bit::mode_K, 13);
    EXPECT_EQ(krv58::F3_bit::main_adr_WEL, 5);
    // pwm_index takes bits 5 to 7: 0x0060 >> 5 = 3 and 0x00E0 >> 5 = 7. 0xFF1F has those three
    // bits clear, so it gives 0.
    EXPECT_EQ(krv58::pwm_index(0x0060), 3);
    EXPECT_EQ(krv58::pwm_index(0xFF1F), 0); // bits outside 5..7 do not leak in
    EXPECT_EQ(krv58::pwm_index(0x00E0), 7);
    EXPECT_STREQ(krv58::pwm_choices[krv58::pwm_choice_full], "100% (~10mA)");
    EXPECT_STREQ(krv58::pwm_choices[3], "40% (~4mA)");

    const std::uint16_t sp_by_index[] = {100, 125, 150, 200, 80, 60, 40};
    // The SP expected for each profile index, in table order.
    for (std::size_t i = 0; i < krv58::smoke_profiles.size(); ++i)
        EXPECT_EQ(krv58::smoke_profiles[i].SP, sp_by_index[i]);
    EXPECT_STREQ(krv58::smoke_profiles[6].caption, "Profil 6 (mały dym papierosowy)");
}

TEST(FlashConfigRecord, AllZeroAfterConstruction)
{
    // A default-constructed record compares equal to a value-initialized one, with every stored
    // and calculated field 0.
    const KRV58_flash_config c;
    EXPECT_EQ(c, KRV58_flash_config{});
    EXPECT_EQ(c.F3 | c.A1 | c.A2 | c.F4 | c.ANS | c.ALM | c.SP | c.HC | c.F5 | c.ST | c.WID | c.STATUS, 0);
    EXPECT_EQ(c.UR | c.URC | c.U0 | c.CRC_B | c.CRC_C | c.CRC_D | c.calc_CRC_B | c.calc_CRC_C | c.calc_CRC_D, 0);
}

} // namespace
} // namespace kw
