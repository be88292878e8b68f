/*
 * Tests write_UR against the fake bootloader, which logs each erase, write and read call and can
 * fail chosen ones. A UR write reads SEG_D and checks its CRC, erases SEG_D and SEG_B, writes
 * SEG_D with the new UR and a fresh CRC, writes SEG_B, reads both back and finally erases the
 * backup segment. The tests pin down the trace, the progress count, the attempt limit of each step
 * and the range check. They also cover the refusal of a SEG_D whose CRC does not match, the
 * put-back of held words after a failure, and the copy that the image keeper takes before the
 * first write.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include "config/Procedures_fixture.hpp"
#include "config/Recording_keeper.hpp"

namespace kw::test {
namespace {

using Op = Fake_bootloader::Op;

// Formats words the way the trace prints a segment: lower-case hex without padding, each followed
// by a space. Eight bytes hold the widest 16-bit word, its space and the terminator.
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
        // Each SetUp starts from the factory image; the looping tests call it again to undo the
        // previous case's flash changes.
        store_config(fake, factory_config());
        fake.flash[0x1028] = 0x0BAD; // SEG_D word 20, behind the CRC: kept as read
        // Two non-erased words in the backup segment, so backup_erased() is false until a UR write
        // completes.
        fake.put(krv58::SEG_backup, std::array<std::uint16_t, 2>{1, 2});
    }
    Segment_image seg_D() const { return fake.segment<Segment_image>(krv58::SEG_D); }
    Segment_image seg_B() const { return fake.segment<Segment_image>(krv58::SEG_B); }
    bool backup_erased() const { return fake.word(krv58::SEG_backup) == 0xFFFF; }
};

TEST_F(WriteUR, RewritesUrInSegDAndItsCopyInSegB)
{
    const Segment_image before = seg_D();
    // Progress starts at 40, yet the expected end is 1 + 16 + 1 + 1 + 16 + 16 = 51, counted from
    // zero.
    procedures.set_progress(40, "x");
    ASSERT_EQ(procedures.write_UR(500), 0);

    Segment_image expected_D = before;
    // UR is word 1 of SEG_D, and word 15 takes image_crc over length 30. Word 20 at 0x1028 lies
    // past it and must come back as read.
    expected_D[1] = 500;
    expected_D[15] = image_crc(expected_D, 30);
    EXPECT_EQ(seg_D(), expected_D);
    EXPECT_EQ(seg_B(), build_SEG_B_image(500));
    EXPECT_TRUE(backup_erased());
    EXPECT_EQ(procedures.progress_position(), 1 + 16 + 1 + 1 + 16 + 16);
    EXPECT_EQ(procedures.error_text(), "");

    // The trace fixes the order: read and CRC check, both erases, SEG_D written, SEG_B written,
    // then one verify per segment. Addresses print in decimal, 4096 for SEG_D and 4224 for SEG_B.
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
    // The bounds 11 and 900 pass and their neighbours fail. 65536 + 600 would wrap to 600 in a
    // 16-bit word, so rejecting it proves the check sees the full 32-bit value.
    for (const Case& c : {Case{10, -2}, Case{11, 0}, Case{900, 0}, Case{901, -2}, Case{0, -2}, Case{-600, -2},
                          Case{65536 + 600, -2}}) {
        fake.calls.clear();
        procedures.set_progress(7, "x");
        EXPECT_EQ(procedures.write_UR(c.value), c.result) << c.value;
        // A rejection returns -2, sends nothing to the detector and leaves progress at 0, whatever
        // it was set to before.
        if (c.result == -2) {
            EXPECT_TRUE(fake.calls.empty()) << c.value;
            EXPECT_EQ(procedures.progress_position(), 0) << c.value;
        } else {
            // Accepted values land in both UR and URC.
            EXPECT_EQ(fake.word(krv58::address::UR), c.value);
            EXPECT_EQ(fake.word(krv58::address::URC), c.value);
        }
    }
}

const std::string refused_text =
    "Zapis UR odrzucony: suma kontrolna segmentu D (dane fabryczne, UR, U0) nie zgadza się z odczytanymi "
    "danymi, a nie ma kopii pamięci tej czujki sprzed wcześniejszego zapisu. Nowa suma utrwaliłaby "
    "uszkodzone dane. Przywróć zachowaną kopię pamięci czujki.";
const std::string words_back = ". Poprzednia zawartość pamięci czujki została przywrócona.";
// Used as a prefix only, since the text goes on past it.
const std::string words_lost = ". UWAGA!!! Nie udało się potwierdzić przywrócenia poprzedniej zawartości";

// A fresh CRC over words that do not match their stored one would make damaged factory
// words look sound: such a SEG_D is left alone.
TEST_F(WriteUR, ASegDWhoseCrcDoesNotMatchIsRefusedUntouched)
{
    struct Case {
        const char* name;
        std::map<std::uint16_t, std::uint16_t> words;
    } cases[] = {
        {"CRC word damaged", {{krv58::address::CRC_D, 0x1234}}},
        {"a covered word without a field", {{0x1014, 0x0BAD}}},
        {"WID, STATUS and U0 left erased by an earlier write",
         {{krv58::address::WID, 0xFFFF}, {krv58::address::STATUS, 0xFFFF}, {krv58::address::U0, 0xFFFF}}},
        {"the whole segment erased", {}},
    };
    // Each case restores the factory image and damages SEG_D. The call log and trace are then
    // cleared, so only write_UR's own traffic is checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // An empty map stands for the fully erased segment.
        if (c.words.empty())
            fake.erase_sector(krv58::SEG_D);
        for (const auto& [address, word] : c.words)
            fake.flash[address] = word;
        const Segment_image before = seg_D();
        fake.calls.clear();
        trace.str("");
        EXPECT_EQ(procedures.write_UR(700), -1);
        EXPECT_EQ(procedures.error_text(), refused_text);
        // The refusal comes after the read and before any erase or write, so the segment stays
        // exactly as damaged as before.
        EXPECT_TRUE(fake.calls_of(Op::erase).empty());
        EXPECT_TRUE(fake.calls_of(Op::write).empty());
        EXPECT_EQ(seg_D(), before);
        EXPECT_NE(trace.str().find("Segment CRC ERROR!\nUR write refused\n"), std::string::npos);
    }
}

// The production case: a UR write cut off after SEG_D was erased, with the link too bad
// to put the words back, leaves WID, STATUS and U0 erased. The next UR write takes
// SEG_D from the copy kept before the first one, so the factory words come back under
// a valid CRC instead of 0xFFFF under a fresh one.
TEST_F(WriteUR, ASegDLeftDamagedIsTakenFromTheCopyKeptBeforeTheFirstWrite)
{
    Recording_keeper keeper;
    procedures.set_image_keeper(&keeper);
    const Segment_image before = seg_D();
    // Pair 3 (WID, STATUS) fails in the write and in every round of putting back.
    fake.fail(Op::write, 0x1000 + 4 * 3, 2 + 2 * KRV58_procedures::put_back_rounds);
    EXPECT_EQ(procedures.write_UR(500), -1);
    // rfind(text, 0) == 0 tests that the error text starts with the prefix; more follows after
    // words_lost.
    EXPECT_EQ(procedures.error_text().rfind("Błąd zapisu UR (błąd zapisu pamięci)" + words_lost, 0), 0u)
        << procedures.error_text();
    EXPECT_EQ(fake.word(krv58::address::WID), 0xFFFF);
    // The keeper got exactly one copy, taken from the sound SEG_D before the first write.
    ASSERT_EQ(keeper.kept.size(), 1u);
    EXPECT_EQ(keeper.kept[0].SEG_D, known_words(before));

    // SEG_D now fails its CRC, but the kept copy lets this write go ahead and restore every word
    // beside the new UR.
    ASSERT_EQ(procedures.write_UR(500), 0) << procedures.error_text();
    Segment_image expected = before;
    expected[1] = 500;
    expected[15] = image_crc(expected, 30);
    EXPECT_EQ(seg_D(), expected);
    EXPECT_NE(trace.str().find("Segment words taken from the copy kept before the first write\n"),
              std::string::npos);

    // Another detector: the copy no longer applies.
    fake.flash[krv58::address::CRC_D] ^= 0x1111;
    procedures.forget_detector();
    EXPECT_EQ(procedures.write_UR(600), -1);
    EXPECT_EQ(procedures.error_text(), refused_text);
}

// Once SEG_D may be erased, a failure puts the held words back (SEG_B too) before the
// write answers, and the text says whether they are back.
TEST_F(WriteUR, AFailureAfterTheEraseLeavesTheWordsAsTheyWere)
{
    struct Case {
        const char* name;
        std::function<void(Fake_bootloader&)> fault;
        const char* cause;
        bool back;
    } cases[] = {
        {"SEG_D erase refused", [](Fake_bootloader& f) { f.fail(Op::erase, 0x1000, 2); }, "błąd kasowania pamięci",
         true},
        {"SEG_B erase lost", [](Fake_bootloader& f) { f.fail(Op::erase, 0x1080, 2); }, "błąd kasowania pamięci", true},
        {"SEG_D pair lost", [](Fake_bootloader& f) { f.fail(Op::write, 0x1000 + 4 * 5, 2); }, "błąd zapisu pamięci",
         true},
        {"SEG_B pair lost", [](Fake_bootloader& f) { f.fail(Op::write, 0x1080 + 4 * 15, 2); }, "błąd zapisu pamięci",
         true},
        {"read-back lost", [](Fake_bootloader& f) { f.fail(Op::read, 0x1080 + 4 * 9, 2, CRC_ERROR); },
         "weryfikacja nie powiodła się", true},
        {"writes ignored", [](Fake_bootloader& f) { f.ignore_writes = true; }, "weryfikacja nie powiodła się", false},
        {"SEG_D CRC pair lost for good", [](Fake_bootloader& f) { f.fail_always(Op::write, 0x1000 + 4 * 7); },
         "błąd zapisu pamięci", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Cleared here so the writes-ignored case cannot carry into the cases after it.
        fake.ignore_writes = false;
        const Segment_image before_D = seg_D();
        const Segment_image before_B = seg_B();
        trace.str("");
        c.fault(fake);
        EXPECT_EQ(procedures.write_UR(500), -1);
        // The expected text is built from the cause plus words_back or words_lost. When the words
        // could not be confirmed back, only the prefix is fixed.
        const std::string text = std::string("Błąd zapisu UR (") + c.cause + ")" + (c.back ? words_back : words_lost);
        if (c.back)
            EXPECT_EQ(procedures.error_text(), text);
        else
            EXPECT_EQ(procedures.error_text().rfind(text, 0), 0u) << procedures.error_text();
        // SEG_D equals its old content exactly when the text says so; SEG_B is checked only in the
        // cases that put the words back.
        EXPECT_EQ(seg_D() == before_D, c.back);
        if (c.back)
            EXPECT_EQ(seg_B(), before_B);
        EXPECT_NE(trace.str().find(c.back ? "Segment restore OK, address = 4096\n"
                                          : "Segment restore ERROR, address = 4096\n"),
                  std::string::npos);
        // No failing case reaches the backup erase.
        EXPECT_FALSE(backup_erased());
    }
}

TEST_F(WriteUR, ReadsHaveTwoAttemptsAndAFailedReadTouchesNothing)
{
    // One lost read of pair 7 is retried and the write goes on.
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
    // Progress stops after the failed read. No erase or write was sent, so the flash is untouched.
    EXPECT_EQ(procedures.progress_position(), 1 + 8);
}

TEST_F(WriteUR, ErasesHaveTwoAttemptsEachCounted)
{
    // Each failed attempt adds its own progress step: one extra step per erase turns 51 into 53.
    fake.fail(Op::erase, 0x1000, 1);
    fake.fail(Op::erase, 0x1080, 1);
    EXPECT_EQ(procedures.write_UR(500), 0);
    EXPECT_EQ(procedures.progress_position(), 1 + 16 + 2 + 2 + 16 + 16);

    for (std::uint16_t base : {std::uint16_t(0x1000), std::uint16_t(0x1080)}) {
        SetUp();
        trace.str("");
        fake.fail(Op::erase, base, 2);
        EXPECT_EQ(procedures.write_UR(500), -1);
        EXPECT_NE(trace.str().find("Segment erase ERROR\n"), std::string::npos);
        // After the failed erase the held words are put back, so UR reads as in the factory image.
        EXPECT_EQ(fake.word(krv58::address::UR), factory_config().UR) << "UR as it was";
        EXPECT_FALSE(backup_erased());
    }
}

TEST_F(WriteUR, WritesHaveTwoAttemptsPerPair)
{
    // Both segments follow the same limit: one lost write of a pair is retried, and two end the
    // write.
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
    // A single failure ends the write because the backup erase is not retried, and the text is
    // exactly the backup message.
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
