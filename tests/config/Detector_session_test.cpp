// The read and write steps the main window and kestrel share, against the simulated
// detector on the virtual clock.
#include "config/Detector_session.hpp"
#include "sim/Detector_model.hpp"
#include "sim/direct/Sim_direct_bootloader.hpp"

#include <gtest/gtest.h>

namespace kw {
namespace {

struct Session_bench {
    explicit Session_bench(Detector_setup setup = {}, bool ignore_crc = false)
        : detector(setup), road(detector), session(road, clock, true, ignore_crc)
    {
    }
    Detector_model detector;
    Sim_direct_bootloader road;
    Virtual_clock clock;
    Detector_session session;
};

TEST(Detector_session, identity_after_the_settle_wait_or_no_detector)
{
    Session_bench bench;
    ASSERT_TRUE(bench.session.open());
    ASSERT_TRUE(bench.session.identify());
    EXPECT_EQ(bench.clock.waits().front(), Detector_session::settle_ms);
    EXPECT_EQ(bench.session.code_text(), "0x3e1234");

    bench.detector.set_plugged(false);
    EXPECT_FALSE(bench.session.identify());
    EXPECT_EQ(bench.session.error(), session_text::no_detector);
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
    EXPECT_EQ(dirt.percent, 51);

    bench.detector.set_plugged(false);
    const Dirt_reading none = bench.session.read_dirt();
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
    EXPECT_EQ(bench.detector.word(krv58::address::SP), krv58::SP_default);
    EXPECT_EQ(bench.detector.word(krv58::address::A2), 43);
    EXPECT_TRUE(bench.session.warning().empty());

    bench.session.procedures().set_A1(42);
    ASSERT_TRUE(bench.session.write_held_config()) << bench.session.error();
    EXPECT_EQ(bench.detector.word(krv58::address::A1), 42);
    EXPECT_EQ(bench.detector.word(krv58::address::A2), 43);
    EXPECT_EQ(bench.detector.word(krv58::address::SP), krv58::SP_default);
}

} // namespace
} // namespace kw
