/*
 * Tests write_config and write_address against the fake bootloader through the Write fixture,
 * which stores the factory image, fills the backup segment and reads the configuration first. A
 * configuration write erases SEG_C, writes its 16 pairs, reads each pair back and then erases the
 * backup segment. The tests pin down that call order, the progress count and labels, the attempt
 * limit of each step, and the texts left in error_text(). A lost pair restarts the pass at pair
 * zero without a new erase, and three lost passes mark the detector broken. The byte packing of
 * SEG_C is checked on its own.
 */
#include <gtest/gtest.h>

#include "config/Procedures_fixture.hpp"

namespace kw::test {
namespace {

using Op = Fake_bootloader::Op;

const std::string retry_text =
    "Błąd zapisu pamięci. Upewnij się że czujka jest podłączona poprawnie. Operacja zostanie powtórzona";
const std::string broken_text = "UWAGA!!! Błąd zapisu pamięci! Czujka KRV58 jest uszkodzona i nie nadaje się do "
                                "użycia. Skontaktuj się z serwisem.";
const std::string verification_text = "Błąd zapisu pamięci (weryfikacja nie powiodła się)";
const std::string backup_text = "Błąd operacji kasowania segmentu backup";

class Write : public Procedures {
protected:
    void SetUp() override
    {
        store_config(fake, factory_config());
        // Four non-erased backup words, so backup_erased() reports false until a write succeeds;
        // tests that write twice refill it.
        refill_backup();
        // The read loads the factory configuration, so a write without set_config writes that
        // image back. The call log and progress are then cleared so each test counts only its own
        // traffic.
        ASSERT_TRUE(procedures.read_config());
        fake.calls.clear();
        procedures.set_progress(0, "");
    }
    void refill_backup() { fake.put(krv58::SEG_backup, std::array<std::uint16_t, 4>{1, 2, 3, 4}); }
    Segment_image stored_SEG_C() const { return fake.segment<Segment_image>(krv58::SEG_C); }
    bool backup_erased() const { return fake.word(krv58::SEG_backup) == 0xFFFF; }

    // Changes every field that write_config packs, and leaves WID, STATUS and the SEG_D fields as
    // in the factory image.
    KRV58_flash_config edited()
    {
        KRV58_flash_config c = factory_config();
        c.F3 = 0x8001;
        c.A1 = 42;
        c.A2 = 43;
        c.F4 = 0x1000;
        c.ANS = 1000;
        c.ALM = 1;
        c.SP = 40;
        c.HC = 250;
        c.F5 = 0x00E0;
        c.ST = 1;
        return c;
    }
};

TEST_F(Write, WritesTheImageReadsItBackThenErasesTheBackup)
{
    procedures.set_progress_controls(&display);
    procedures.set_config(edited());
    ASSERT_TRUE(procedures.write_config()) << procedures.error_text();

    const Segment_image image = build_SEG_C_image(edited());
    EXPECT_EQ(stored_SEG_C(), image);
    EXPECT_TRUE(backup_erased());
    // 33 is one erase plus 16 writes plus 16 reads; the backup erase adds no progress step.
    EXPECT_EQ(procedures.progress_position(), 33);

    // erase, 16 pairs written, 16 read back, backup erase, in that order
    ASSERT_EQ(fake.calls.size(), 34u);
    EXPECT_EQ(fake.calls[0].op, Op::erase);
    EXPECT_EQ(fake.calls[0].address, 0x1040u);
    for (std::size_t k = 0; k < 16; ++k) {
        const auto& w = fake.calls[1 + k];
        EXPECT_EQ(w.op, Op::write);
        EXPECT_EQ(w.address, 0x1040u + 4 * k);
        EXPECT_EQ(w.word1, image[2 * k]);
        EXPECT_EQ(w.word2, image[2 * k + 1]);
        EXPECT_EQ(fake.calls[17 + k].op, Op::read);
        EXPECT_EQ(fake.calls[17 + k].address, 0x1040u + 4 * k);
    }
    EXPECT_EQ(fake.calls[33].op, Op::erase);
    EXPECT_EQ(fake.calls[33].address, 0xFC00u);

    std::vector<std::string> labels{"Kasowanie pamięci..."};
    labels.insert(labels.end(), 16, "Zapis pamięci...");
    labels.insert(labels.end(), 16, "Odczyt pamięci...");
    EXPECT_EQ(display.labels, labels);

    // what was written reads back as such
    ASSERT_TRUE(procedures.read_config());
    EXPECT_EQ(procedures.config(), as_read(edited()));
}

TEST_F(Write, SetConfigTakesItsArgumentsInTheirOrder)
{
    procedures.set_config(0x0001, 0x0002, 0x0003, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    const KRV58_flash_config& c = procedures.config();
    EXPECT_EQ(c.F3, 1);
    EXPECT_EQ(c.F4, 2);
    EXPECT_EQ(c.F5, 3);
    EXPECT_EQ(c.A1, 4);
    EXPECT_EQ(c.A2, 5);
    EXPECT_EQ(c.ANS, 6);
    EXPECT_EQ(c.ALM, 7);
    EXPECT_EQ(c.SP, 8);
    EXPECT_EQ(c.HC, 9);
    EXPECT_EQ(c.WID, 10);
    EXPECT_EQ(c.STATUS, 11);
    EXPECT_EQ(c.ST, 12);
    EXPECT_EQ(c.UR, factory_config().UR); // the rest stays as read

    // WID and STATUS are carried, never written: SEG_D stays as it was
    const auto seg_D = fake.segment<Segment_image>(krv58::SEG_D);
    ASSERT_TRUE(procedures.write_config());
    EXPECT_EQ(fake.segment<Segment_image>(krv58::SEG_D), seg_D);
}

TEST_F(Write, EraseHasThreeAttempts)
{
    // Two lost erases are absorbed by the third attempt.
    fake.fail(Op::erase, 0x1040, 2);
    EXPECT_TRUE(procedures.write_config());
    EXPECT_EQ(fake.calls_of(Op::erase).size(), 4u); // 3 of SEG_C, 1 backup

    fake.calls.clear();
    procedures.set_progress(0, "");
    // Three failed attempts stop the write at once: three calls and one progress step.
    fake.fail(Op::erase, 0x1040, 3, CRC_ERROR);
    EXPECT_FALSE(procedures.write_config());
    EXPECT_EQ(procedures.error_text(), "Błąd kasowania pamięci. Operacja zapisu zostanie przerwana");
    EXPECT_EQ(fake.calls.size(), 3u);
    EXPECT_EQ(procedures.progress_position(), 1);
}

TEST_F(Write, ALostPairRestartsThePassAtPairZeroWithoutANewErase)
{
    procedures.set_config(edited());
    // Pair 5 loses all three attempts. That gives writes to pairs 0 to 4, three tries at pair 5
    // and a full new pass of 16, 24 in all, and the new pass begins at writes[8].
    fake.fail(Op::write, 0x1040 + 4 * 5, 3);
    ASSERT_TRUE(procedures.write_config());
    EXPECT_EQ(procedures.error_text(), retry_text); // left for the caller, who does not show it after success
    EXPECT_EQ(stored_SEG_C(), build_SEG_C_image(edited()));

    const auto writes = fake.calls_of(Op::write);
    ASSERT_EQ(writes.size(), 5u + 3 + 16);
    EXPECT_EQ(writes[8].address, 0x1040u); // the pass starts over
    EXPECT_EQ(fake.calls_of(Op::erase).size(), 2u);
    // Progress counts pairs, not attempts: the lost pass adds 6 for pairs 0 to 5, then come 16
    // writes and 16 reads.
    EXPECT_EQ(procedures.progress_position(), 1 + 6 + 16 + 16);
}

TEST_F(Write, ATwicePairFailureIsRecoveredTheThirdIsNot)
{
    // Six failures at pair 15 use up two passes of three attempts each, and the third pass goes
    // through.
    fake.fail(Op::write, 0x1040 + 4 * 15, 6); // two passes lost at the last pair
    ASSERT_TRUE(procedures.write_config());
    EXPECT_EQ(procedures.error_text(), retry_text);

    fake.calls.clear();
    refill_backup();
    // Nine failures at pair 2 lose three passes, each with two good pairs and three attempts, 15
    // writes in all. The detector is then reported broken and nothing is read back.
    fake.fail(Op::write, 0x1048, 9);
    EXPECT_FALSE(procedures.write_config());
    EXPECT_EQ(procedures.error_text(), broken_text);
    EXPECT_EQ(fake.calls_of(Op::write).size(), 3u * (2 + 3));
    EXPECT_EQ(fake.calls_of(Op::read).size(), 0u);
    EXPECT_FALSE(backup_erased());
}

TEST_F(Write, ReadBackHasThreeAttemptsPerPair)
{
    // Pair 4 loses two reads and the third succeeds. With three lost, reads of pairs 0 to 3 plus
    // three attempts make 7.
    fake.fail(Op::read, 0x1050, 2);
    EXPECT_TRUE(procedures.write_config());

    fake.calls.clear();
    refill_backup();
    fake.fail(Op::read, 0x1050, 3);
    EXPECT_FALSE(procedures.write_config());
    EXPECT_EQ(procedures.error_text(), "Błąd odczytu pamięci. Operacja zapisu zostanie przerwana");
    EXPECT_EQ(fake.calls_of(Op::read).size(), 4u + 3);
    EXPECT_FALSE(backup_erased());
}

TEST_F(Write, ADetectorThatIgnoresWritesFailsVerification)
{
    procedures.set_config(edited());
    fake.ignore_writes = true;
    EXPECT_FALSE(procedures.write_config());
    EXPECT_EQ(procedures.error_text(), verification_text);
    EXPECT_FALSE(backup_erased());
}

// A read-back that differs is a failed write whatever "Ignoruj CRC" says.
TEST_F(Write, IgnoreCrcDoesNotAcceptAFailedVerification)
{
    procedures.set_config(edited());
    procedures.set_ignore_crc(true);
    fake.ignore_writes = true;
    EXPECT_FALSE(procedures.write_config());
    EXPECT_EQ(procedures.error_text(), verification_text);
    EXPECT_FALSE(backup_erased());
    EXPECT_EQ(fake.calls_of(Op::erase).size(), 1u) << "only SEG_C was erased";
}

TEST_F(Write, BackupEraseHasOneAttempt)
{
    fake.fail(Op::erase, 0xFC00, 1);
    EXPECT_FALSE(procedures.write_config());
    EXPECT_EQ(procedures.error_text(), backup_text);
    // Two erases: SEG_C, then the single backup attempt.
    EXPECT_EQ(fake.calls_of(Op::erase).size(), 2u);
    EXPECT_EQ(stored_SEG_C(), build_SEG_C_image(factory_config())); // SEG_C itself was written
}

TEST_F(Write, WriteAddressSetsA1AndTheWelBitOnly)
{
    procedures.set_progress(40, "x");
    ASSERT_EQ(procedures.write_address(7), 0);
    KRV58_flash_config expected = factory_config();
    expected.A1 = 7;
    // Bit 5 of F3 is the one write_address sets along with A1; nothing else in SEG_C changes.
    expected.F3 |= 1u << 5;
    EXPECT_EQ(stored_SEG_C(), build_SEG_C_image(expected));
    EXPECT_EQ(procedures.progress_position(), 33); // counted from 0

    fake.fail(Op::erase, 0x1040, 3);
    EXPECT_EQ(procedures.write_address(8), -1);
}

TEST(PackSEG_C, BigEndianFieldsThenZeros)
{
    // No bootloader is given, because packing works on the stored configuration alone.
    KRV58_procedures p;
    p.set_config(0, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0, 0);
    KRV58_procedures::Packed_SEG_C expected{};
    // A1 and A2 each take one byte at indices 3 and 5, each after a zero byte.
    expected[3] = 3;
    expected[5] = 4;
    EXPECT_EQ(p.pack_SEG_C(), expected);

    p.set_config(0x0102, 0x0304, 0x0506, 0x07, 0x08, 0x090A, 0x0B0C, 0x0D0E, 0x0F10, 0xAAAA, 0xBBBB, 0x1112);
    // The layout is F3, A1, A2, F4, ANS, ALM, SP, HC, F5, ST, each big-endian, over 20 bytes,
    // which differs from set_config's argument order.
    const KRV58_procedures::Packed_SEG_C full{0x01, 0x02, 0, 0x07, 0, 0x08, 0x03, 0x04, 0x09, 0x0A, 0x0B,
                                              0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x05, 0x06, 0x11, 0x12};
    EXPECT_EQ(p.pack_SEG_C(), full); // WID and STATUS are not packed
}

} // namespace
} // namespace kw::test
