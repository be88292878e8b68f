/*
 * These tests cover the read side of KRV58_procedures against the scripted fake. read_config runs
 * 23 fixed steps over SEG_C, SEG_D and SEG_B, retrying each step up to three times, and always
 * goes on to the last step. It then checks the three segment CRCs and only then replaces config();
 * a failure leaves the earlier values and an error text listing either all read words with stored
 * and calculated CRCs, or the per-step result codes. The short reads (address, UR, U0, dust,
 * temperatures, value 28) make one request each and do not move the progress position.
 */
#include <gtest/gtest.h>

#include "config/Procedures_fixture.hpp"

namespace kw::test {
namespace {

using Op = Fake_bootloader::Op;

// The read order is SEG_C words 0 to 9 (0x1040 to 0x1052), then SEG_D words 0 to 8 (0x1000 to
// 0x1010), then URC and CRC_B, and finally CRC_C at 0x105E and CRC_D at 0x101E.
constexpr std::uint16_t step_addresses[23] = {0x1040, 0x1042, 0x1044, 0x1046, 0x1048, 0x104A, 0x104C, 0x104E,
                                              0x1050, 0x1052, 0x1000, 0x1002, 0x1004, 0x1006, 0x1008, 0x100A,
                                              0x100C, 0x100E, 0x1010, 0x1080, 0x1082, 0x105E, 0x101E};

TEST_F(Procedures, ReadOfAConfiguredDetectorGivesEveryFieldInTwentyThreeReads)
{
    store_config(fake, factory_config());
    procedures.set_progress_controls(&display);

    ASSERT_TRUE(procedures.read_config()) << procedures.error_text();
    EXPECT_EQ(procedures.config(), as_read(factory_config()));
    EXPECT_EQ(procedures.error_text(), "");
    // 24 is one position per step plus one for the verification, counted from 0.
    EXPECT_EQ(procedures.progress_position(), 24);

    ASSERT_EQ(fake.calls.size(), 23u);
    for (std::size_t i = 0; i < 23; ++i) {
        EXPECT_EQ(fake.calls[i].op, Op::read);
        EXPECT_EQ(fake.calls[i].address, step_addresses[i]) << "step " << i + 1;
    }
    for (int code : procedures.step_results())
        EXPECT_EQ(code, 0);
}

TEST_F(Procedures, ReadShowsEachStepLabelThenTheVerification)
{
    store_config(fake, factory_config());
    procedures.set_progress_controls(&display);
    procedures.set_progress(5, "start");
    ASSERT_TRUE(procedures.read_config());

    const std::vector<std::string> expected{
        "start", "Odczyt opcji", "Odczyt adresu WEL", "Odczyt adresu ROP", "Odczyt opcji 2",
        "Odczyt parametru ROP ANS", "Odczyt parametru ROP ALM", "Odczyt parametru SP", "Odczyt parametru HC",
        "Odczyt opcji 3", "Odczyt parametru ST", "Odczyt flag domyślnych ", "Odczyt parametru UR",
        "Odczyt parametru SMD", "Odczyt flag domyślnych 2", "Odczyt parametru DATE", "Odczyt parametru TIME",
        "Odczyt parametru WID", "Odczyt parametru S", "Odczyt parametru U0", "Odczyt parametru URC",
        "Odczyt CRC konfiguracji", "Odczyt CRC konfiguracji", "Odczyt CRC konfiguracji",
        "Weryfikacja wartości", "Weryfikacja wartości"};
    EXPECT_EQ(display.labels, expected);
    // The position is never reset by a read; it counts on from where it stood.
    ASSERT_EQ(display.positions.size(), expected.size());
    // Starting at 5, the 23 steps move to 6 through 28 and the first verification label to 29. The
    // second verification label stays at 29, which is why the last position is checked on its own.
    for (std::size_t i = 0; i + 1 < expected.size(); ++i)
        EXPECT_EQ(display.positions[i], 5 + int(i));
    EXPECT_EQ(display.positions.back(), 29);
    // The display is given one event pass per label update.
    EXPECT_EQ(display.event_passes, int(expected.size()));
}

TEST_F(Procedures, ReadOfAnErasedDetectorFailsWithTheValueReport)
{
    ASSERT_FALSE(procedures.read_config());
    // Every word reads 65535, while the calculated CRCs are 0 and 24509 (0x5FBD), so no stored CRC
    // matches and each word is reported.
    EXPECT_EQ(procedures.error_text(),
              "Błąd CRC w konfiguracji!   F3 = 65535, A1 = 65535, A2 = 65535, F4 = 65535, ANS = 65535, "
              "ALM = 65535, SP = 65535, HC = 65535, F5 = 65535, ST = 65535, F = 65535, UR = 65535, "
              "SMD = 65535, F2 = 65535, D = 65535, T = 65535, WID = 65535, STATUS = 65535, U0 = 65535, "
              "URC = 65535, CRC_B = 65535, CRC_C = 65535, CRC_D = 65535, calc_CRC_B = 0, "
              "calc_CRC_C = 24509, calc_CRC_D = 24509");
    EXPECT_EQ(procedures.config(), KRV58_flash_config{}); // the previous values stay
}

TEST_F(Procedures, IgnoreCrcAcceptsAnErasedDetector)
{
    procedures.set_ignore_crc(true);
    ASSERT_TRUE(procedures.read_config());
    EXPECT_EQ(procedures.error_text(), "");
    const KRV58_flash_config& c = procedures.config();
    // A1 and A2 keep only the low byte of their words, so 0xFFFF becomes 255, while every other
    // field keeps the whole word.
    EXPECT_EQ(c.A1, 255);
    EXPECT_EQ(c.A2, 255);
    for (std::uint16_t w : {c.F3, c.F4, c.F5, c.ANS, c.ALM, c.SP, c.HC, c.ST, c.F, c.UR, c.SMD, c.F2, c.D, c.T,
                            c.WID, c.STATUS, c.U0, c.URC, c.CRC_B, c.CRC_C, c.CRC_D})
        EXPECT_EQ(w, 0xFFFF);
    EXPECT_EQ(c.calc_CRC_C, 0x5FBD);
    EXPECT_EQ(c.calc_CRC_B, 0x0000);
}

TEST_F(Procedures, CrcIsOverTheWholeAddressWordsAndAnyOneFieldChangeIsCaught)
{
    // A1's high byte counts for the CRC but not for the address.
    KRV58_flash_config c = factory_config();
    // A1 is stored as 0x0105 and the CRC is built over that whole word, so the read passes and A1
    // comes out as its low byte, 5.
    fake.put(krv58::SEG_C, build_segment_image(krv58::SEG_C, std::array<std::uint16_t, 10>{
                                                                 c.F3, 0x0105, c.A2, c.F4, c.ANS, c.ALM, c.SP, c.HC,
                                                                 c.F5, c.ST}));
    fake.put(krv58::SEG_D, build_SEG_D_image(c));
    fake.put(krv58::SEG_B, build_SEG_B_image(c.URC));
    ASSERT_TRUE(procedures.read_config()) << procedures.error_text();
    EXPECT_EQ(procedures.config().A1, 5);

    // Changing any one read word, CRC words included, fails the verification.
    for (std::uint16_t address : step_addresses) {
        Fake_bootloader other;
        store_config(other, factory_config());
        // Flipping bit 8 breaks the match for every word. In A1 or A2 it changes only the CRC
        // input, and in a CRC word it changes the stored CRC.
        other.flash[address] ^= 0x0100;
        KRV58_procedures p(&other);
        EXPECT_FALSE(p.read_config()) << std::hex << address;
        EXPECT_EQ(p.error_text().rfind("Błąd CRC w konfiguracji! ", 0), 0u) << std::hex << address;
    }
}

TEST_F(Procedures, UnassignedWordsOfASegmentDoNotCountForItsCrc)
{
    store_config(fake, factory_config());
    // The procedure never reads these words and its CRC does not depend on them, so non-erased
    // values there still pass.
    fake.flash[0x1054] = 0x0000; // word 10 of SEG_C, no field
    fake.flash[0x1012] = 0x1234; // word 9 of SEG_D
    EXPECT_TRUE(procedures.read_config()) << procedures.error_text();
}

// failures is how many times the read at 0x1044 (step 3) answers code; reads_of_step is how many
// times that address is expected to be read.
struct Retry_case {
    int failures;
    int code;
    bool read_ok;
    std::size_t reads_of_step;
};

class ReadRetries : public Procedures, public ::testing::WithParamInterface<Retry_case> {};

// A step gets up to three attempts. Two failures still succeed on the third try, e.g. {2,
// DATA_ERROR} gives 3 reads and result 0, while three failures end the step with that code and the
// read carries on.
TEST_P(ReadRetries, EachStepHasThreeAttempts)
{
    const Retry_case& rc = GetParam();
    store_config(fake, factory_config());
    fake.fail(Op::read, 0x1044, rc.failures, rc.code);

    EXPECT_EQ(procedures.read_config(), rc.read_ok);
    std::size_t reads = 0;
    for (const auto& call : fake.calls)
        reads += call.address == 0x1044;
    EXPECT_EQ(reads, rc.reads_of_step);
    EXPECT_EQ(fake.calls.size(), 22 + rc.reads_of_step); // the read goes on through every step
    EXPECT_EQ(procedures.step_results()[2], rc.read_ok ? 0 : rc.code);
    EXPECT_EQ(procedures.progress_position(), 24);
}

INSTANTIATE_TEST_SUITE_P(Config, ReadRetries,
                         ::testing::Values(Retry_case{0, NO_ANSWER, true, 1}, Retry_case{1, CRC_ERROR, true, 2},
                                           Retry_case{2, DATA_ERROR, true, 3}, Retry_case{3, NO_ANSWER, false, 3},
                                           Retry_case{3, LINK_ERROR, false, 3}));

TEST_F(Procedures, LinkFailureReportsEveryCodeExceptSmd)
{
    store_config(fake, factory_config());
    procedures.read_config();
    const KRV58_flash_config before = procedures.config();

    // Step 3 fails all three attempts and step 23 fails every time; the report shows each step's
    // final code.
    fake.fail(Op::read, 0x1044, 3, CRC_ERROR);  // step 3
    fake.fail(Op::read, 0x1004, 3, DATA_ERROR); // step 13, SMD: fails the read, but has no entry
    // fail_always keeps failing through all three retries of step 23, unlike a queue of fixed
    // length.
    fake.fail_always(Op::read, 0x101E, LINK_ERROR); // step 23
    EXPECT_FALSE(procedures.read_config());
    EXPECT_EQ(procedures.error_text(),
              "Błąd komunikacji z czujką.   Odczyt opcji = 0, odczyt adresu WEL = 0, odczyt adresu ROP = 3, "
              "odczyt opcji 2 = 0, odczyt ROP ANS = 0, odczyt ROP ALM = 0, odczyt SP = 0, odczyt HC = 0, "
              "odczyt opcji 3 = 0, odczyt TC = 0, odczyt flag = 0, odczyt UR = 0, odczyt flag 2 = 0, "
              "odczyt DATE = 0, odczyt TIME = 0, odczyt WID = 0, odczyt S = 0, odczyt U0 = 0, odczyt URC = 0, "
              "odczyt CRC B = 0, odczyt CRC C = 0, odczyt CRC D = 4");
    // The read failed, so the values from the earlier good read stay in place.
    EXPECT_EQ(procedures.config(), before);
}

TEST_F(Procedures, ReadFailingOnlyAtSmdStillFails)
{
    store_config(fake, factory_config());
    // Only SMD fails, with NO_ANSWER; the report still starts with the communication message,
    // though every code it lists is 0.
    fake.fail_always(Op::read, 0x1004);
    EXPECT_FALSE(procedures.read_config());
    EXPECT_EQ(procedures.error_text().rfind("Błąd komunikacji z czujką.   Odczyt opcji = 0", 0), 0u);
    EXPECT_EQ(procedures.error_text().find("SMD"), std::string::npos);
    EXPECT_EQ(procedures.error_text().find(" 1"), std::string::npos); // no code shows the failure
}

TEST_F(Procedures, ErrorTextIsClearedByTheNextRead)
{
    // The fake's flash starts empty, so this first read fails on CRC and leaves an error text.
    EXPECT_FALSE(procedures.read_config());
    EXPECT_NE(procedures.error_text(), "");
    store_config(fake, factory_config());
    EXPECT_TRUE(procedures.read_config());
    EXPECT_EQ(procedures.error_text(), "");
}

TEST(ProceduresWithoutMemory, AnswerFailureAndTouchNothing)
{
    // With no memory access attached, every call fails without touching the display and
    // read_config leaves the error text empty.
    KRV58_procedures p;
    Recording_display display;
    p.set_progress_controls(&display);
    EXPECT_FALSE(p.read_config());
    EXPECT_EQ(p.error_text(), "");
    EXPECT_EQ(p.read_address(), -1);
    EXPECT_EQ(p.read_UR(), -1);
    EXPECT_EQ(p.read_U0(), -1);
    EXPECT_EQ(p.read_dust(), -1);
    EXPECT_EQ(p.read_temperatures(), -1);
    EXPECT_EQ(p.request_value_28(), -1);
    EXPECT_FALSE(p.write_config());
    EXPECT_EQ(p.write_address(3), -1);
    EXPECT_EQ(p.write_UR(600), -1);
    // write_UR answers -2 for 5 but -1 for 600, so the two values are told apart even with no
    // memory.
    EXPECT_EQ(p.write_UR(5), -2);
    EXPECT_TRUE(display.positions.empty());

    // Attached later, as the production control does.
    Fake_bootloader fake;
    store_config(fake, factory_config());
    // Attaching memory afterwards is enough for the next read to work.
    p.set_memory_access(&fake);
    EXPECT_TRUE(p.read_config());
}

TEST_F(Procedures, ShortReadsTakeOneAttemptAndSetTheirField)
{
    // 0x1042 holds A1, 0x1002 UR and 0x1010 U0; A1 again keeps only its low byte, 5.
    fake.flash[0x1042] = 0x0105;
    fake.flash[0x1002] = 555;
    fake.flash[0x1010] = 111;
    EXPECT_EQ(procedures.read_address(), 0);
    EXPECT_EQ(procedures.config().A1, 5);
    EXPECT_EQ(procedures.read_UR(), 0);
    EXPECT_EQ(procedures.config().UR, 555);
    EXPECT_EQ(procedures.read_U0(), 0);
    EXPECT_EQ(procedures.config().U0, 111);

    // Dust is taken from word1 of the value 2 answer; word2 is not used here.
    fake.value_answers[2] = {{OK, 321, 9}};
    EXPECT_EQ(procedures.read_dust(), 0);
    EXPECT_EQ(procedures.dust(), 321);
    EXPECT_EQ(procedures.progress_position(), 0);

    // Each short read fails once and is not retried, so the log holds exactly one call per
    // request: three reads, one value 2 and two value 28.
    fake.calls.clear();
    fake.fail(Op::read, 0x1042, 1);
    fake.fail(Op::read, 0x1002, 1);
    fake.fail(Op::read, 0x1010, 1);
    fake.value_answers[2] = {{NO_ANSWER, 0, 0}};
    // Value 28 answers OK the first time and CRC_ERROR the second, giving 0 and then -1.
    fake.value_answers[28] = {{OK, 0, 0}, {CRC_ERROR, 0, 0}};
    EXPECT_EQ(procedures.read_address(), -1);
    EXPECT_EQ(procedures.read_UR(), -1);
    EXPECT_EQ(procedures.read_U0(), -1);
    EXPECT_EQ(procedures.read_dust(), -1);
    EXPECT_EQ(procedures.dust(), 321); // a failed read keeps the previous reading
    EXPECT_EQ(procedures.request_value_28(), 0);
    EXPECT_EQ(procedures.request_value_28(), -1);
    EXPECT_EQ(fake.calls.size(), 6u); // one each
    for (const auto& call : fake.calls_of(Op::read_value)) {
        EXPECT_EQ(call.word1, 0); // request words are 0
        EXPECT_EQ(call.word2, 0);
    }
}

// answers is the sequence of value 3 replies, T1 and T2 the expected raw readings, and requests
// the number of value 3 requests expected.
struct Temperature_case {
    const char* name;
    std::vector<Fake_bootloader::Value_answer> answers;
    int result;
    std::int32_t T1, T2;
    std::size_t requests;
};

class ReadTemperatures : public Procedures, public ::testing::WithParamInterface<Temperature_case> {};

TEST_P(ReadTemperatures, AsksAgainOnceWhenAChannelReadsZero)
{
    const Temperature_case& tc = GetParam();
    // The case's answers are queued first, and the 700/701 answer is then pushed in front so the
    // priming read consumes it.
    fake.value_answers[3] = {tc.answers.begin(), tc.answers.end()};
    fake.value_answers[2] = {{OK, 0, 0}};
    // Leftovers of an earlier read must not survive.
    fake.value_answers[3].push_front({OK, 700, 701});
    // This first read leaves 700 and 701 behind; the log is cleared so only the case's own
    // requests are counted.
    ASSERT_EQ(procedures.read_temperatures(), 0);
    fake.calls.clear();

    // A zero in either channel brings exactly one more request. If that one still holds a zero,
    // the result is 0 with both raw readings 0; a failed request gives -1, and the raw readings
    // are 0 rather than 700 and 701.
    EXPECT_EQ(procedures.read_temperatures(), tc.result) << tc.name;
    EXPECT_EQ(procedures.T1_raw(), tc.T1) << tc.name;
    EXPECT_EQ(procedures.T2_raw(), tc.T2) << tc.name;
    EXPECT_EQ(fake.calls.size(), tc.requests) << tc.name;
    for (const auto& call : fake.calls)
        EXPECT_EQ(call.address, 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Config, ReadTemperatures,
    ::testing::Values(Temperature_case{"both", {{OK, 400, 402}}, 0, 400, 402, 1},
                      Temperature_case{"T1 zero then both", {{OK, 0, 402}, {OK, 401, 403}}, 0, 401, 403, 2},
                      Temperature_case{"T2 zero twice", {{OK, 400, 0}, {OK, 400, 0}}, 0, 0, 0, 2},
                      Temperature_case{"first fails", {{NO_ANSWER, 0, 0}}, -1, 0, 0, 1},
                      Temperature_case{"zero then fails", {{OK, 0, 0}, {CRC_ERROR, 0, 0}}, -1, 0, 0, 2}));

TEST_F(Procedures, TemperaturesConvertThroughTheTable)
{
    // Raw 400 converts to 25.641 °C through the table, while 1024 lies beyond the ten-bit range 0
    // to 1023 and gives 0.0.
    fake.value_answers[3] = {{OK, 400, 1024}};
    ASSERT_EQ(procedures.read_temperatures(), 0);
    EXPECT_EQ(procedures.T1_celsius(), 25.641);
    EXPECT_EQ(procedures.T2_celsius(), 0.0); // outside ten bits
}

} // namespace
} // namespace kw::test
