#include <gtest/gtest.h>

#include <cstdio>

#include "config/Procedures_fixture.hpp"

namespace kw::test {
namespace {

using Op = Fake_bootloader::Op;

std::string hex_words(const Segment_image& words)
{
    std::string text;
    char buffer[8];
    for (std::uint16_t w : words) {
        std::snprintf(buffer, sizeof buffer, "%x ", unsigned(w));
        text += buffer;
    }
    return text;
}

class WriteUR : public Procedures {
protected:
    void SetUp() override
    {
        store_config(fake, factory_config());
        fake.flash[0x1028] = 0x0BAD; // SEG_D word 20, behind the CRC: kept as read
        fake.put(krv58::SEG_backup, std::array<std::uint16_t, 2>{1, 2});
    }
    Segment_image seg_D() const { return fake.segment<Segment_image>(krv58::SEG_D); }
    Segment_image seg_B() const { return fake.segment<Segment_image>(krv58::SEG_B); }
    bool backup_erased() const { return fake.word(krv58::SEG_backup) == 0xFFFF; }
};

TEST_F(WriteUR, RewritesUrInSegDAndItsCopyInSegB)
{
    const Segment_image before = seg_D();
    procedures.set_progress(40, "x");
    ASSERT_EQ(procedures.write_UR(500), 0);

    Segment_image expected_D = before;
    expected_D[1] = 500;
    expected_D[15] = image_crc(expected_D, 30);
    EXPECT_EQ(seg_D(), expected_D);
    EXPECT_EQ(seg_B(), build_SEG_B_image(500));
    EXPECT_TRUE(backup_erased());
    EXPECT_EQ(procedures.progress_position(), 1 + 16 + 1 + 1 + 16 + 16);
    EXPECT_EQ(procedures.error_text(), "");

    EXPECT_EQ(trace.str(), "Starting write param procedure...\n"
                           "Reading UR segment... " + hex_words(before) + "Segment read OK\n"
                           "Segment CRC OK\n"
                           "Erase UR segment, address = 4096 OK\n"
                           "Erase URC segment, address = 4224 OK\n"
                           "UR old value hex: 258\n"
                           "UR new value hex: 1f4\n"
                           "Writing UR segment, address = 4096\n" + hex_words(expected_D) + "Segment write OK\n"
                           "URc new value hex: 1f4\n"
                           "Writing segment, address = 4224\n" + hex_words(build_SEG_B_image(500)) +
                           "Segment write OK\n"
                           "Segment verify OK\n"
                           "Segment verify OK\n");
}

TEST_F(WriteUR, ValuesOutsideElevenToNineHundredAreRejectedWithoutTraffic)
{
    struct Case {
        std::int32_t value;
        int result;
    };
    for (const Case& c : {Case{10, -2}, Case{11, 0}, Case{900, 0}, Case{901, -2}, Case{0, -2}, Case{-600, -2},
                          Case{65536 + 600, -2}}) {
        fake.calls.clear();
        procedures.set_progress(7, "x");
        EXPECT_EQ(procedures.write_UR(c.value), c.result) << c.value;
        if (c.result == -2) {
            EXPECT_TRUE(fake.calls.empty()) << c.value;
            EXPECT_EQ(procedures.progress_position(), 0) << c.value;
        } else {
            EXPECT_EQ(fake.word(krv58::address::UR), c.value);
            EXPECT_EQ(fake.word(krv58::address::URC), c.value);
        }
    }
}

TEST_F(WriteUR, ABadSegDCrcIsTracedAndRewrittenOverTheWordsAsRead)
{
    fake.flash[krv58::address::CRC_D] ^= 0x5555;
    ASSERT_EQ(procedures.write_UR(700), 0);
    EXPECT_NE(trace.str().find("Segment CRC ERROR!\n"), std::string::npos);

    ASSERT_TRUE(procedures.read_config()) << procedures.error_text();
    EXPECT_EQ(procedures.config().UR, 700);
    EXPECT_EQ(procedures.config().URC, 700);
    EXPECT_EQ(procedures.config().WID, factory_config().WID);
}

// Words without a field inside the CRC's reach count as read for the new CRC, so the
// next verification, which takes them as erased, fails; the UR write does not mend them.
TEST_F(WriteUR, AnUnassignedCoveredWordKeepsItsValueAndItsEffectOnTheCrc)
{
    fake.flash[0x1014] = 0x0BAD; // SEG_D word 10
    ASSERT_EQ(procedures.write_UR(700), 0);
    EXPECT_NE(trace.str().find("Segment CRC ERROR!\n"), std::string::npos);
    EXPECT_EQ(fake.word(0x1014), 0x0BAD);
    EXPECT_EQ(seg_D()[15], image_crc(seg_D(), 30));
    EXPECT_FALSE(procedures.read_config());
}

TEST_F(WriteUR, ReadsHaveTwoAttemptsAndAFailedReadTouchesNothing)
{
    fake.fail(Op::read, 0x1000 + 4 * 7, 1);
    EXPECT_EQ(procedures.write_UR(500), 0);

    SetUp();
    fake.calls.clear();
    trace.str("");
    fake.fail(Op::read, 0x1000 + 4 * 7, 2);
    EXPECT_EQ(procedures.write_UR(600), -1);
    EXPECT_EQ(trace.str(), "Starting write param procedure...\nReading UR segment... Segment read ERROR\n");
    EXPECT_TRUE(fake.calls_of(Op::erase).empty());
    EXPECT_TRUE(fake.calls_of(Op::write).empty());
    EXPECT_EQ(procedures.progress_position(), 1 + 8);
}

TEST_F(WriteUR, ErasesHaveTwoAttemptsEachCounted)
{
    fake.fail(Op::erase, 0x1000, 1);
    fake.fail(Op::erase, 0x1080, 1);
    EXPECT_EQ(procedures.write_UR(500), 0);
    EXPECT_EQ(procedures.progress_position(), 1 + 16 + 2 + 2 + 16 + 16);

    for (std::uint16_t base : {std::uint16_t(0x1000), std::uint16_t(0x1080)}) {
        SetUp();
        fake.calls.clear();
        trace.str("");
        fake.fail(Op::erase, base, 2);
        EXPECT_EQ(procedures.write_UR(600), -1);
        EXPECT_NE(trace.str().find("Segment erase ERROR\n"), std::string::npos);
        EXPECT_TRUE(fake.calls_of(Op::write).empty());
        EXPECT_FALSE(backup_erased());
        EXPECT_EQ(procedures.error_text(), "");
    }
}

TEST_F(WriteUR, WritesHaveTwoAttemptsPerPair)
{
    fake.fail(Op::write, 0x1080 + 4 * 3, 1);
    EXPECT_EQ(procedures.write_UR(500), 0);

    for (std::uint16_t address : {std::uint16_t(0x1000 + 4 * 2), std::uint16_t(0x1080 + 4 * 15)}) {
        SetUp();
        trace.str("");
        fake.fail(Op::write, address, 2);
        EXPECT_EQ(procedures.write_UR(600), -1) << address;
        EXPECT_NE(trace.str().find("Segment write ERROR\n"), std::string::npos);
        EXPECT_FALSE(backup_erased());
    }
}

TEST_F(WriteUR, BackupEraseFailureIsTheOnlyTextForTheUser)
{
    fake.fail(Op::erase, 0xFC00, 1);
    EXPECT_EQ(procedures.write_UR(500), -1);
    EXPECT_EQ(procedures.error_text(), "Błąd operacji kasowania segmentu backup");
}

// The detector acknowledges writes its flash did not take; without a read back the
// UR write would report success on a detector whose SEG_D was left erased.
TEST_F(WriteUR, ADetectorThatIgnoresWritesFailsTheReadBack)
{
    fake.ignore_writes = true;
    EXPECT_EQ(procedures.write_UR(500), -1);
    EXPECT_NE(trace.str().find("Segment verify ERROR\n"), std::string::npos);
    EXPECT_FALSE(backup_erased());
}

} // namespace
} // namespace kw::test
