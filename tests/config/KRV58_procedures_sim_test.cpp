// The procedures against the simulated detector, whose flash and faults are
// written from the device side only.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <sstream>

#include "config/KRV58_procedures.hpp"
#include "config/Recording_keeper.hpp"
#include "sim/Detector_factory.hpp"
#include "sim/Detector_model.hpp"
#include "sim/direct/Sim_direct_bootloader.hpp"

namespace kw {
namespace {

// Texts the procedures leave in error_text() for each way a configuration write can end. Tests
// compare them whole, so any change to the wording in the procedures has to be copied here.
const std::string erase_text = "Błąd kasowania pamięci. Operacja zapisu zostanie przerwana";
const std::string retry_text =
    "Błąd zapisu pamięci. Upewnij się że czujka jest podłączona poprawnie. Operacja zostanie powtórzona";
const std::string broken_text = "UWAGA!!! Błąd zapisu pamięci! Czujka KRV58 jest uszkodzona i nie nadaje się do "
                                "użycia. Skontaktuj się z serwisem.";
const std::string read_back_text = "Błąd odczytu pamięci. Operacja zapisu zostanie przerwana";
const std::string verification_text = "Błąd zapisu pamięci (weryfikacja nie powiodła się)";
const std::string backup_text = "Błąd operacji kasowania segmentu backup";

// Exchanges of a clean write_config, in the order the call-log test lists them: one SEG_C erase,
// sixteen pair writes, sixteen pair read-backs and one backup erase. The fault loops count up to
// this value, so their last step lands on the backup erase.
constexpr std::uint64_t clean_write_exchanges = 1 + 16 + 16 + 1;

// A detector whose flash starts erased instead of holding factory contents; every other setup
// field keeps its default.
Detector_setup erased_setup()
{
    Detector_setup s;
    s.base = Detector_memory_base::erased;
    return s;
}

// A detector on the line with the tool's procedures over a direct road to it.
struct Bench {
    // The road wraps the already built detector, and the procedures get the road's address. The
    // trace stream is complete by the time the constructor body hands it to the procedures.
    explicit Bench(Detector_setup setup = {}) : detector(setup), road(detector), procedures(&road)
    {
        road.open("B");
        procedures.set_trace_stream(&trace);
    }
    // Reads SEG_C straight from the model's flash, bypassing the road. It shows what the detector
    // really holds even when the procedures' own read-back was lost. Words sit two byte addresses
    // apart.
    Segment_image SEG_C() const
    {
        Segment_image image{};
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = detector.word(std::uint16_t(krv58::SEG_C + 2 * i));
        return image;
    }
    // Settings an operator might have edited after the read.
    void edit()
    {
        // The argument order is F3, F4, F5, A1, A2, ANS, ALM, SP, HC, WID, STATUS, ST, as the
        // set_config test checks. WID and STATUS are carried but not packed into SEG_C, so only
        // the other ten reach the flash.
        procedures.set_config(0x8005, 0x2060, 0x00E4, 42, 43, 999, 2, 40, 250, 0, 0, 65535);
    }

    // Declared first because road and procedures are both built from it; members are initialised
    // in declaration order, so moving this member down would hand them an unconstructed object.
    Detector_model detector;
    Sim_direct_bootloader road;
    KRV58_procedures procedures;
    std::ostringstream trace;
};

TEST(SimulatedDetector, ReadOfAFactoryDetectorGivesEveryField)
{
    Detector_setup setup;
    // A non-default factory address, so the check on A1 proves the read takes it from the flash
    // rather than from the factory constants.
    setup.factory_address = 17;
    Bench bench(setup);
    ASSERT_TRUE(bench.procedures.read_config()) << bench.procedures.error_text();

    namespace f = detector_factory;
    const KRV58_flash_config& c = bench.procedures.config();
    EXPECT_EQ(c.F3, f::F3);
    EXPECT_EQ(c.A1, 17);
    EXPECT_EQ(c.A2, f::A2);
    EXPECT_EQ(c.F4, f::F4);
    EXPECT_EQ(c.ANS, f::ANS);
    EXPECT_EQ(c.ALM, f::ALM);
    EXPECT_EQ(c.SP, f::SP);
    EXPECT_EQ(c.HC, f::HC);
    EXPECT_EQ(c.F5, f::F5);
    EXPECT_EQ(c.ST, f::ST);
    EXPECT_EQ(c.F, f::F);
    EXPECT_EQ(c.UR, f::UR);
    EXPECT_EQ(c.SMD, f::SMD);
    EXPECT_EQ(c.F2, f::F2);
    EXPECT_EQ(c.D, f::D);
    EXPECT_EQ(c.T, f::T);
    EXPECT_EQ(c.WID, f::WID);
    EXPECT_EQ(c.STATUS, f::STATUS);
    EXPECT_EQ(c.U0, f::U0);
    EXPECT_EQ(c.URC, f::URC);
    // Stored CRCs are compared with the raw words in the model, then each recomputed CRC with its
    // stored one. Matching both proves the read covered the same words the detector checksummed.
    EXPECT_EQ(c.CRC_B, bench.detector.word(krv58::address::CRC_B));
    EXPECT_EQ(c.CRC_C, bench.detector.word(krv58::address::CRC_C));
    EXPECT_EQ(c.CRC_D, bench.detector.word(krv58::address::CRC_D));
    EXPECT_EQ(c.calc_CRC_B, c.CRC_B);
    EXPECT_EQ(c.calc_CRC_C, c.CRC_C);
    EXPECT_EQ(c.calc_CRC_D, c.CRC_D);
    // A clean read costs exactly 23 exchanges; a retry or an extra read would change this count.
    EXPECT_EQ(bench.road.exchange_count(), 23u);
}

TEST(SimulatedDetector, ReadOfAnErasedDetectorFailsTheCrcUnlessIgnored)
{
    Bench bench(erased_setup());
    // On erased flash every word reads 0xFFFF, the stored CRCs included, while the recomputed ones
    // differ. The read therefore fails and lists every field along with both the stored and the
    // computed CRCs.
    EXPECT_FALSE(bench.procedures.read_config());
    EXPECT_EQ(bench.procedures.error_text(),
              "Błąd CRC w konfiguracji!   F3 = 65535, A1 = 65535, A2 = 65535, F4 = 65535, ANS = 65535, "
              "ALM = 65535, SP = 65535, HC = 65535, F5 = 65535, ST = 65535, F = 65535, UR = 65535, "
              "SMD = 65535, F2 = 65535, D = 65535, T = 65535, WID = 65535, STATUS = 65535, U0 = 65535, "
              "URC = 65535, CRC_B = 65535, CRC_C = 65535, CRC_D = 65535, calc_CRC_B = 0, "
              "calc_CRC_C = 24509, calc_CRC_D = 24509");

    // With the CRC ignored, the same erased flash reads successfully and no text is left.
    bench.procedures.set_ignore_crc(true);
    ASSERT_TRUE(bench.procedures.read_config());
    // A1 comes back as 255 while F4 stays 0xFFFF, so the read keeps only the low byte of A1's
    // word; the packed SEG_C layout also gives A1 a single byte.
    EXPECT_EQ(bench.procedures.config().A1, 255);
    EXPECT_EQ(bench.procedures.config().F4, 0xFFFF);
    EXPECT_EQ(bench.procedures.error_text(), "");
}

TEST(SimulatedDetector, WrittenConfigurationReadsBackAndTheBackupIsErased)
{
    Bench bench;
    ASSERT_TRUE(bench.procedures.read_config());
    const KRV58_flash_config before = bench.procedures.config();
    bench.edit();
    const KRV58_flash_config intended = bench.procedures.config();
    // The factory setup starts with a non-empty backup segment, so a true value afterwards proves
    // that write_config erased it.
    EXPECT_FALSE(bench.detector.backup_erased());

    ASSERT_TRUE(bench.procedures.write_config()) << bench.procedures.error_text();
    EXPECT_TRUE(bench.detector.backup_erased());
    // Exactly one SEG_C erase: a clean write never erases again between passes.
    EXPECT_EQ(bench.detector.erase_count(krv58::SEG_C), 1u);

    // A second procedures object on the same road carries no state from the writer, so what it
    // reads reflects the flash alone.
    KRV58_procedures reader(&bench.road);
    ASSERT_TRUE(reader.read_config()) << reader.error_text();
    const KRV58_flash_config& after = reader.config();
    EXPECT_EQ(SEG_C_fields(after), SEG_C_fields(intended));
    // write_config leaves SEG_D and URC as they were; only SEG_C fields change.
    EXPECT_EQ(SEG_D_fields(after), SEG_D_fields(before));
    EXPECT_EQ(after.URC, before.URC);
}

TEST(SimulatedDetector, WriteAddressIsTheNewLoopAddressAfterReplugging)
{
    Bench bench;
    ASSERT_TRUE(bench.procedures.read_config());
    ASSERT_EQ(bench.procedures.write_address(7), 0);
    // The new address is checked after a replug cycle. F3 must also carry main_adr_WEL, which
    // write_address sets beside A1.
    bench.detector.set_plugged(false);
    bench.detector.set_plugged(true);
    EXPECT_EQ(bench.detector.loop_address(), 7);
    EXPECT_TRUE(Bit_operations::test_bit(bench.detector.word(krv58::address::F3), krv58::F3_bit::main_adr_WEL));
}

TEST(SimulatedDetector, UrWriteKeepsTheRestOfSegDAndVerifies)
{
    Bench bench;
    ASSERT_TRUE(bench.procedures.read_config());
    const KRV58_flash_config before = bench.procedures.config();
    // write_UR returns 0 on success. The re-read that follows only passes if SEG_D's CRC is valid
    // again over the new UR.
    ASSERT_EQ(bench.procedures.write_UR(450), 0);
    ASSERT_TRUE(bench.procedures.read_config()) << bench.procedures.error_text();
    KRV58_flash_config expected = before;
    // UR and its copy URC both take the new value; every other SEG_D field must match the first
    // read.
    expected.UR = expected.URC = 450;
    EXPECT_EQ(SEG_D_fields(bench.procedures.config()), SEG_D_fields(expected));
    EXPECT_EQ(bench.procedures.config().URC, 450);
    EXPECT_TRUE(bench.detector.backup_erased());
}

// "Ignoruj CRC" is about reading: a write that did not stick fails with it too, and
// the backup segment stays.
TEST(SimulatedDetector, ADetectorThatIgnoresWritesFailsVerification)
{
    // Both settings of ignore_crc must give the same outcome, because a read-back that differs is
    // a write failure and not a CRC question.
    for (bool ignore_crc : {false, true}) {
        SCOPED_TRACE(ignore_crc);
        Bench bench;
        ASSERT_TRUE(bench.procedures.read_config());
        bench.procedures.set_ignore_crc(ignore_crc);
        bench.edit();
        Detector_faults faults;
        // The model acknowledges every write but keeps its flash unchanged, so only reading back
        // can notice.
        faults.ignore_writes = true;
        bench.detector.set_faults(faults);

        EXPECT_FALSE(bench.procedures.write_config());
        EXPECT_EQ(bench.procedures.error_text(), verification_text);
        EXPECT_FALSE(bench.detector.backup_erased());
        // write_UR on the same detector fails as well, and neither path erases the backup.
        EXPECT_EQ(bench.procedures.write_UR(500), -1);
        EXPECT_FALSE(bench.detector.backup_erased());
    }
}

// One fault at each exchange of a write: every operation but the backup erase has
// a second attempt, so only a fault at that last exchange fails the write.
TEST(SimulatedDetectorFaults, OneFaultAtAnyExchangeOfAWrite)
{
    // Four fault kinds, each injected once at every position of a clean write.
    for (Detector_fault fault : {Detector_fault::no_answer, Detector_fault::bad_crc, Detector_fault::reject_ce,
                                 Detector_fault::wrong_echo}) {
        for (std::uint64_t n = 1; n <= clean_write_exchanges; ++n) {
            Bench bench;
            ASSERT_TRUE(bench.procedures.read_config());
            bench.edit();
            const Segment_image intended = build_SEG_C_image(bench.procedures.config());
            // force_fault takes an absolute exchange number, so the count already used by the read
            // is added to make n count from the write's first exchange. Here n = 1 hits the SEG_C
            // erase and n = 34 hits the backup erase.
            bench.detector.force_fault(bench.detector.exchange_count() + n, fault);

            const bool ok = bench.procedures.write_config();
            const std::string where = "fault " + std::to_string(int(fault)) + " at exchange " + std::to_string(n);
            // The backup erase has a single attempt, so a fault there fails the write even though
            // SEG_C is already written and verified.
            if (n == clean_write_exchanges) {
                EXPECT_FALSE(ok) << where;
                EXPECT_EQ(bench.procedures.error_text(), backup_text) << where;
            } else {
                EXPECT_TRUE(ok) << where << ": " << bench.procedures.error_text();
                EXPECT_EQ(bench.procedures.error_text(), "") << where;
                EXPECT_TRUE(bench.detector.backup_erased()) << where;
            }
            // Whatever the answer, SEG_C holds the image once the write pass went through.
            EXPECT_EQ(bench.SEG_C(), intended) << where;
        }
    }
}

// The detector is pulled out after its n-th exchange of the write.
TEST(SimulatedDetectorFaults, UnplugAtAnyExchangeOfAWrite)
{
    // n counts the exchanges the write completes before the detector disappears; 0 means it is
    // gone before the first one.
    for (std::uint64_t n = 0; n <= clean_write_exchanges; ++n) {
        Bench bench;
        ASSERT_TRUE(bench.procedures.read_config());
        bench.edit();
        const Segment_image intended = build_SEG_C_image(bench.procedures.config());
        Detector_faults faults;
        // unplug_after is absolute too, hence the offset by the exchanges the read already used.
        faults.unplug_after = bench.detector.exchange_count() + n;
        bench.detector.set_faults(faults);
        // With n = 0 the detector is pulled out explicitly, so even the erase gets no answer.
        if (n == 0)
            bench.detector.set_plugged(false);

        const bool ok = bench.procedures.write_config();
        const std::string& text = bench.procedures.error_text();
        const std::string where = "unplugged after " + std::to_string(n);
        // Unplugging after all 34 exchanges cuts off nothing the write needs, so it succeeds.
        if (n == clean_write_exchanges) {
            EXPECT_TRUE(ok) << where << ": " << text;
            EXPECT_EQ(bench.SEG_C(), intended);
            continue;
        }
        EXPECT_FALSE(ok) << where;
        // The cut maps to the text as follows: n = 0 loses the erase; 1 to 16 lose a pair write in
        // every pass and give broken_text; 17 to 32 lose a read-back; 33 loses the backup erase.
        // For example, n = 20 leaves the erase and all 16 writes done and the fourth read-back
        // unanswered.
        if (n == 0)
            EXPECT_EQ(text, erase_text) << where;
        else if (n <= 16)
            EXPECT_EQ(text, broken_text) << where;
        else if (n <= 32)
            EXPECT_EQ(text, read_back_text) << where;
        else
            EXPECT_EQ(text, backup_text) << where;
        // No failure, wherever it falls, may erase the backup segment.
        EXPECT_FALSE(bench.detector.backup_erased()) << where;
    }
}

// Random faults of every kind: a write that answers true has put the image into
// SEG_C and erased the backup, whether ignore_crc is set or not.
TEST(SimulatedDetectorFaults, RandomFaultsNeverGiveAFalseSuccess)
{
    // Every text a write can leave, including the empty one. Any other text means a message from
    // another path leaked into the write.
    const std::set<std::string> write_texts{"",          erase_text,        retry_text,  broken_text,
                                            read_back_text, verification_text, backup_text};
    int successes = 0, failures = 0;
    for (std::uint64_t seed = 1; seed <= 120; ++seed) {
        Detector_setup setup;
        setup.seed = seed;
        Bench bench(setup);
        ASSERT_TRUE(bench.procedures.read_config());
        bench.edit();
        const Segment_image intended = build_SEG_C_image(bench.procedures.config());
        // Every third seed ignores CRC, every seventh ignores writes and every fifth unplugs. Seed
        // 35, for example, ignores writes, unplugs after 35 % 34 = 1 exchange and leaves
        // ignore_crc off.
        const bool ignore_crc = seed % 3 == 0;
        bench.procedures.set_ignore_crc(ignore_crc);

        Detector_faults faults;
        // Each of the four exchange faults is given a rate of 0.05 on top of the seed-dependent
        // settings.
        faults.no_answer = faults.bad_crc = faults.reject_ce = faults.wrong_echo = 0.05;
        faults.ignore_writes = seed % 7 == 0;
        if (seed % 5 == 0)
            faults.unplug_after = bench.detector.exchange_count() + seed % clean_write_exchanges;
        bench.detector.set_faults(faults);

        const bool ok = bench.procedures.write_config();
        const std::string& text = bench.procedures.error_text();
        const std::string where = "seed " + std::to_string(seed);
        EXPECT_TRUE(write_texts.count(text)) << where << ": " << text;
        if (!ok) {
            ++failures;
            EXPECT_NE(text, "") << where;
            continue;
        }
        ++successes;
        // A true answer must be backed by the model's own state, the backup erased and SEG_C equal
        // to the image, whether ignore_crc was set or not.
        EXPECT_TRUE(bench.detector.backup_erased()) << where;
        EXPECT_EQ(bench.SEG_C(), intended) << where;
        // retry_text may survive a success, but a verification failure text never may.
        EXPECT_NE(text, verification_text) << where;
    }
    // Both outcomes must occur often enough for the seeds to exercise each branch.
    EXPECT_GT(successes, 10);
    EXPECT_GT(failures, 10);
}

// The detector is pulled out after the n-th exchange of a UR write and plugged in
// again. A failure that says SEG_D's words are back tells the truth; the next UR write
// ends with the factory words and the new UR under a valid CRC, taking SEG_D from the
// copy kept before the first write where the cut left it damaged.
TEST(SimulatedDetectorFaults, UnplugAtAnyExchangeOfAUrWriteLosesNoFactoryWord)
{
    // Exchanges of a clean UR write. An n equal to this value cuts nothing, and one less cuts only
    // the final backup erase.
    constexpr std::uint64_t UR_write_exchanges = 16 + 1 + 1 + 1 + 16 + 16 + 16 + 16 + 1;
    const std::string back = "Poprzednia zawartość pamięci czujki została przywrócona.";
    for (std::uint64_t n = 0; n <= UR_write_exchanges; ++n) {
        const std::string where = "unplugged after " + std::to_string(n);
        Bench bench;
        // The keeper records SEG_D before a UR write. The second write_UR below relies on that
        // copy when the cut left SEG_D damaged.
        test::Recording_keeper keeper;
        bench.procedures.set_image_keeper(&keeper);
        // A lambda runs the read after the keeper is set. EXPECT is used because ASSERT cannot
        // appear in a function that returns a value.
        const KRV58_flash_config factory = [&] {
            EXPECT_TRUE(bench.procedures.read_config());
            return bench.procedures.config();
        }();
        // Taken from the model directly, so the comparison does not depend on the procedures'
        // read.
        Segment_image before_D{};
        for (std::size_t i = 0; i < before_D.size(); ++i)
            before_D[i] = bench.detector.word(std::uint16_t(krv58::SEG_D + 2 * i));
        Detector_faults faults;
        faults.unplug_after = bench.detector.exchange_count() + n;
        bench.detector.set_faults(faults);
        if (n == 0)
            bench.detector.set_plugged(false);

        const int result = bench.procedures.write_UR(500);
        const std::string text = bench.procedures.error_text();
        Segment_image now_D{};
        for (std::size_t i = 0; i < now_D.size(); ++i)
            now_D[i] = bench.detector.word(std::uint16_t(krv58::SEG_D + 2 * i));
        if (n == UR_write_exchanges) {
            EXPECT_EQ(result, 0) << where << ": " << text;
        } else if (n == UR_write_exchanges - 1) {
            EXPECT_EQ(result, -1) << where;
            EXPECT_EQ(text, backup_text) << "SEG_D and SEG_B were written and read back";
        } else {
            EXPECT_EQ(result, -1) << where;
            // For n < 18, SEG_D must be intact whatever the text says. Later cuts must leave it
            // intact only when the text claims the words were put back.
            if (text.find(back) != std::string::npos || n < 18)
                EXPECT_EQ(now_D, before_D) << where << ": " << text;
            EXPECT_FALSE(bench.detector.backup_erased()) << where;
        }

        // The retry runs on a healthy, plugged-in detector. It must succeed and leave the factory
        // fields with UR 700 under a valid CRC, whether the cut left SEG_D intact or damaged.
        bench.detector.set_faults({});
        bench.detector.set_plugged(true);
        ASSERT_EQ(bench.procedures.write_UR(700), 0) << where << ": " << bench.procedures.error_text();
        bench.procedures.set_ignore_crc(false);
        ASSERT_TRUE(bench.procedures.read_config()) << where << ": " << bench.procedures.error_text();
        KRV58_flash_config expected = factory;
        expected.UR = expected.URC = 700;
        const KRV58_flash_config& c = bench.procedures.config();
        // std::tie compares the SEG_D fields as one tuple, so a failure prints every value side by
        // side.
        EXPECT_EQ(std::tie(c.F, c.UR, c.SMD, c.F2, c.D, c.T, c.WID, c.STATUS, c.U0, c.URC),
                  std::tie(expected.F, expected.UR, expected.SMD, expected.F2, expected.D, expected.T, expected.WID,
                           expected.STATUS, expected.U0, expected.URC))
            << where;
    }
}

} // namespace
} // namespace kw
