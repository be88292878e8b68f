// The read and write steps the main window and kestrel share, against the simulated
// detector on the virtual clock.
#include "config/Detector_session.hpp"
#include "config/Recording_keeper.hpp"
#include "sim/Detector_model.hpp"
#include "sim/direct/Sim_direct_bootloader.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace kw {
namespace {

// Wires a simulated detector, the bootloader path to it, a virtual clock and a recording keeper
// into one session; members are built in declaration order, so detector, road and clock exist
// before the session that takes them.
struct Session_bench {
    explicit Session_bench(Detector_setup setup = {}, bool ignore_crc = false)
        : detector(setup), road(detector), session(road, clock, true, ignore_crc)
    {
        // The keeper records the copies the session keeps before a write or a restore, so the
        // tests can inspect them.
        session.set_image_keeper(&keeper);
        session.procedures().set_trace_stream(nullptr);
    }
    // Reads each word of the segment straight from the model, bypassing the session; addresses
    // step by 2, so word 3 of a segment at base is at base + 6.
    Segment_image segment(std::uint16_t base) const
    {
        Segment_image words{};
        for (std::size_t i = 0; i < words.size(); ++i)
            words[i] = detector.word(std::uint16_t(base + 2 * i));
        return words;
    }
    Detector_model detector;
    Sim_direct_bootloader road;
    Virtual_clock clock;
    test::Recording_keeper keeper;
    Detector_session session;
};

TEST(Detector_session, identity_after_the_settle_wait_or_no_detector)
{
    Session_bench bench;
    ASSERT_TRUE(bench.session.open());
    ASSERT_TRUE(bench.session.identify());
    // The first wait the virtual clock records is the settle time, so identify waits before it
    // asks.
    EXPECT_EQ(bench.clock.waits().front(), Detector_session::settle_ms);
    EXPECT_EQ(bench.session.code_text(), "0x3e1234");

    bench.detector.set_plugged(false);
    EXPECT_FALSE(bench.session.identify());
    EXPECT_EQ(bench.session.error(), session_text::no_detector);
    // A failed identify clears what an earlier one found.
    EXPECT_EQ(bench.session.info(), 0) << "no identity left over from before";
}

TEST(Detector_session, dirt_on_the_U0_to_UR_scale_or_not_read)
{
    Detector_setup setup;
    setup.dust = 300;
    setup.words[krv58::address::UR] = {500};
    setup.words[krv58::address::U0] = {100};
    setup.words[krv58::address::URC] = {0xFFFF}; // no URC below 900 in its place
    Session_bench bench(setup, true); // the words above leave SEG_D's CRC behind
    ASSERT_TRUE(bench.session.open());
    ASSERT_TRUE(bench.session.read_config()) << bench.session.error();
    const Dirt_reading dirt = bench.session.read_dirt();
    EXPECT_TRUE(dirt.read);
    // Dust 300 on a U0 100 to UR 500 scale, with no URC below 900, gives 51, the half-way value
    // the reading rules give.
    EXPECT_EQ(dirt.percent, 51);

    bench.detector.set_plugged(false);
    const Dirt_reading none = bench.session.read_dirt();
    // With the detector gone, the reading is marked as not read and carries no percent rather than
    // a zero.
    EXPECT_FALSE(none.read);
    EXPECT_EQ(none.percent, std::nullopt);
}

// The page's values go out with SP never 0; the held configuration goes out as it stands.
TEST(Detector_session, writes_the_page_values_or_the_held_configuration)
{
    Session_bench bench;
    ASSERT_TRUE(bench.session.open());
    ASSERT_TRUE(bench.session.read_config()) << bench.session.error();
    KRV58_flash_config values = bench.session.procedures().config();
    values.SP = 0;
    values.A2 = 43;
    ASSERT_TRUE(bench.session.write_config(values)) << bench.session.error();
    // SP sent as 0 arrives as SP_default, while A2 arrives as given.
    EXPECT_EQ(bench.detector.word(krv58::address::SP), krv58::SP_default);
    EXPECT_EQ(bench.detector.word(krv58::address::A2), 43);

    bench.session.procedures().set_A1(42);
    // The held configuration already carries the A2 and default SP written before, so only A1
    // changes.
    ASSERT_TRUE(bench.session.write_held_config()) << bench.session.error();
    EXPECT_EQ(bench.detector.word(krv58::address::A1), 42);
    EXPECT_EQ(bench.detector.word(krv58::address::A2), 43);
    EXPECT_EQ(bench.detector.word(krv58::address::SP), krv58::SP_default);
}

// The window and kestrel show error(): after a failed write it names the kept copy.
TEST(Detector_session, a_failed_write_names_the_copy_kept_before_it)
{
    Session_bench bench;
    ASSERT_TRUE(bench.session.open() && bench.session.identify() && bench.session.read_config());
    Detector_faults faults;
    // The model drops writes, so checking the write fails.
    faults.ignore_writes = true;
    bench.detector.set_faults(faults);
    EXPECT_FALSE(bench.session.write_address(7));
    // The error is the failure text, a newline, then the keep text followed by the path the
    // recording keeper gave its copy.
    EXPECT_EQ(bench.session.error(), std::string(session_text::verify_failed) + "\n" + session_text::kept_copy +
                                         "/kept/1.json");
    ASSERT_EQ(bench.keeper.kept.size(), 1u);
    EXPECT_EQ(bench.keeper.kept[0].info, 62);
    EXPECT_EQ(bench.keeper.kept[0].word(krv58::address::A1), 1) << "the address before the write";
}

// A kept image written back: SEG_D and SEG_B where the detector differs, SEG_C always,
// then read and compared.
TEST(Detector_session, restore_puts_a_kept_image_back)
{
    // Each case damages the detector one way and names the step restore should report for each
    // segment: changing the address differs only in SEG_C, writing UR also leaves SEG_D and SEG_B
    // different, and SEG_C is written back in every case.
    struct Case {
        const char* name;
        std::function<void(Session_bench&)> damage;
        Restore_step D, C, B;
    } cases[] = {
        {"address changed", [](Session_bench& b) { ASSERT_TRUE(b.session.write_address(9)); },
         Restore_step::unchanged, Restore_step::restored, Restore_step::unchanged},
        {"factory words lost",
         [](Session_bench& b) {
             // poke_word writes the model directly, bypassing the session, so SEG_D no longer
             // matches the copy.
             b.detector.poke_word(krv58::address::WID, 0xFFFF);
             b.detector.poke_word(krv58::address::U0, 0xFFFF);
         },
         Restore_step::restored, Restore_step::restored, Restore_step::unchanged},
        {"UR written", [](Session_bench& b) { ASSERT_TRUE(b.session.write_UR(321)); }, Restore_step::restored,
         Restore_step::restored, Restore_step::restored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session_bench bench;
        ASSERT_TRUE(bench.session.open() && bench.session.identify() && bench.session.read_config());
        const Detector_image original = bench.session.procedures().image_as_read();
        // Raw segments are taken before the damage, to check that restore returns the detector
        // word for word.
        const Segment_image D = bench.segment(krv58::SEG_D), C = bench.segment(krv58::SEG_C),
                            B = bench.segment(krv58::SEG_B);
        c.damage(bench);

        Restore_report report;
        ASSERT_TRUE(bench.session.restore(original, report)) << bench.session.error();
        EXPECT_EQ(report.SEG_D, c.D);
        EXPECT_EQ(report.SEG_C, c.C);
        EXPECT_EQ(report.SEG_B, c.B);
        EXPECT_EQ(bench.segment(krv58::SEG_D), D);
        EXPECT_EQ(bench.segment(krv58::SEG_C), C);
        EXPECT_EQ(bench.segment(krv58::SEG_B), B);
        EXPECT_EQ(bench.keeper.kept.back().before, "restore") << "the memory before the restore is kept too";
    }
}

TEST(Detector_session, restore_refuses_images_it_cannot_use_and_writes_nothing)
{
    Session_bench bench;
    ASSERT_TRUE(bench.session.open() && bench.session.identify() && bench.session.read_config());
    const Detector_image good = bench.session.procedures().image_as_read();
    Detector_image other = good;
    other.info = 63;
    // Changing word 0 breaks SEG_C's CRC, and dropping SEG_D and SEG_B leaves no segment that can
    // be restored.
    Detector_image damaged = good;
    (*damaged.SEG_C)[0] = 0x0001;
    damaged.SEG_D.reset();
    damaged.SEG_B.reset();
    struct Case {
        const char* name;
        Detector_image image;
        const char* text;
    } cases[] = {
        {"another detector", other, "Kopia pochodzi z innej czujki"},
        {"nothing usable", damaged, "Kopia nie zawiera segmentu, który można przywrócić"},
        {"nothing at all", Detector_image{}, "Kopia nie zawiera segmentu, który można przywrócić"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The SEG_C write count is taken before each case and must not grow; SEG_D must never have
        // been erased.
        const std::size_t writes = bench.detector.write_count(krv58::SEG_C);
        Restore_report report;
        EXPECT_FALSE(bench.session.restore(c.image, report));
        EXPECT_EQ(bench.session.error().rfind(c.text, 0), 0u) << bench.session.error();
        EXPECT_EQ(bench.detector.write_count(krv58::SEG_C), writes);
        EXPECT_EQ(bench.detector.erase_count(krv58::SEG_D), 0u);
    }
}

// A segment whose copy does not match its own CRC is left alone; the others go back.
TEST(Detector_session, restore_skips_a_segment_whose_copy_is_damaged)
{
    Session_bench bench;
    ASSERT_TRUE(bench.session.open() && bench.session.identify() && bench.session.read_config());
    Detector_image image = bench.session.procedures().image_as_read();
    (*image.SEG_C)[3] = 0x0BAD;
    (*image.SEG_D)[7] = 0x0077; // STATUS
    (*image.SEG_D)[15] = image_crc(filled_segment(*image.SEG_D), 30);
    // SEG_C's word 3 changed without a new CRC, so it is unusable and left alone; SEG_D's CRC was
    // recomputed after the STATUS change, so it is a valid copy that differs from the detector and
    // goes back.
    Restore_report report;
    ASSERT_TRUE(bench.session.restore(image, report)) << bench.session.error();
    EXPECT_EQ(report.SEG_C, Restore_step::unusable);
    EXPECT_EQ(report.SEG_D, Restore_step::restored);
    EXPECT_EQ(report.SEG_B, Restore_step::unchanged);
    EXPECT_EQ(bench.detector.word(krv58::address::STATUS), 0x0077);
    // SEG_C was never erased, so the skipped segment stays as the detector had it.
    EXPECT_EQ(bench.detector.erase_count(krv58::SEG_C), 0u);
}

// Asked between the read and the write, the operator may have swapped the detector.
TEST(Detector_session, knows_whether_the_detector_read_still_answers)
{
    Session_bench bench;
    ASSERT_TRUE(bench.session.open());
    ASSERT_TRUE(bench.session.identify());
    ASSERT_TRUE(bench.session.read_config()) << bench.session.error();
    EXPECT_TRUE(bench.session.still_the_detector_read());

    // A different T at the same place makes the detector look like another one; putting back the T
    // that was read restores the match.
    bench.detector.poke_word(krv58::address::T, 0x1111);
    EXPECT_FALSE(bench.session.still_the_detector_read());
    EXPECT_EQ(bench.session.error(), session_text::another_detector);
    bench.detector.poke_word(krv58::address::T, bench.session.procedures().config().T);
    EXPECT_TRUE(bench.session.still_the_detector_read());

    bench.detector.set_plugged(false);
    // An unplugged detector does not count as the one read either.
    EXPECT_FALSE(bench.session.still_the_detector_read());
}

} // namespace
} // namespace kw
