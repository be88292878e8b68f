// The loop survey on the simulated panel: what each detector's short read costs in
// mandated waits, that it agrees with a whole configuration read, and that a failing
// detector or a stop does not lose the others.
#include "history/Loop_survey.hpp"
#include "history/Survey_read.hpp"
#include "platform/Clock.hpp"
#include "sim/Scene.hpp"

#include "support/Recording_history.hpp"
#include "support/Recording_context.hpp"
#include <gtest/gtest.h>

namespace kw {
namespace {

// Fixture that runs surveys against the simulated panel on the virtual clock, so every wait is
// counted in virtual milliseconds. build must run before survey, because survey needs the
// connected panel.
class Loop_survey_test : public ::testing::Test {
protected:
    // The ASSERT on connect only leaves this helper, not the test, so a failed connect still lets
    // the test go on to report its own failures.
    void build(const Scene& scene)
    {
        devices = build_scene(scene, platform);
        ASSERT_TRUE(panel.connect("1234")) << panel.failure();
    }

    // Fills in only the hooks the caller left empty. The starting hook stamps the clock before
    // each detector and the done hook pushes the difference, so waits_per_detector[i] is the
    // virtual wait spent on the i-th detector. The size check compares one pass against the whole
    // recording history, so the history must be cleared between two surveys in one test.
    Survey survey(bool full, Loop_survey::Hooks hooks = {})
    {
        // Caller hooks win. The stop test gives only stop_requested, so both progress hooks are
        // still installed there.
        if (!hooks.starting)
            hooks.starting = [this](const Loop_survey::Progress& p) {
                started_at = clock.total_wait_ms();
                progress.push_back(p);
            };
        if (!hooks.done)
            hooks.done = [this](const Visit&, const Loop_survey::Progress&) {
                waits_per_detector.push_back(clock.total_wait_ms() - started_at);
            };
        Loop_survey pass(panel, clock, history, full, hooks);
        const Survey done = pass.run();
        EXPECT_EQ(pass.visits().size(), history.visits.size());
        return done;
    }

    Virtual_clock clock;
    test::Recording_context context;
    Sim_platform platform{clock};
    Scene_devices devices;
    // The log sink discards every line so panel chatter stays out of the test output.
    Panel_connection panel{platform, clock, context, nullptr, {.log = [](const std::string&) {}}};
    test::Recording_history history;
    // started_at is shared by the two hooks and is only meaningful because starting fires before
    // done for the same detector.
    std::uint64_t started_at = 0;
    std::vector<std::uint64_t> waits_per_detector;
    std::vector<Loop_survey::Progress> progress;
};

// The same three detectors are read twice, short and then full, and compared field by field.
TEST_F(Loop_survey_test, short_reads_cost_a_quarter_of_a_full_read_and_agree_with_it)
{
    build(default_scene());
    const Survey brief = survey(false);
    const std::vector<Visit> short_visits = history.visits;
    ASSERT_EQ(short_visits.size(), 3u);
    EXPECT_EQ(brief.detectors, 3);
    EXPECT_FALSE(brief.stopped);
    ASSERT_EQ(history.finished.size(), 1u);
    // The mandated waits and the module's own answer time, nothing else.
    for (std::uint64_t waited : waits_per_detector) {
        // The upper bound allows 2% over the mandated wait; with a 3000 ms wait, for example,
        // anything from 3000 to 3060 ms passes.
        EXPECT_GE(waited, Survey_read::panel_wait_ms);
        EXPECT_LE(waited, Survey_read::panel_wait_ms * 102 / 100);
    }
    EXPECT_LT(Survey_read::panel_wait_ms, 5000u);

    // Clearing keeps survey's size check valid and lets index i of both lists name the same
    // detector.
    history.visits.clear();
    waits_per_detector.clear();
    survey(true);
    ASSERT_EQ(history.visits.size(), 3u);
    // Pairs visits by position, so both passes must visit the detectors in the same order.
    for (std::size_t i = 0; i < 3; ++i) {
        const Visit& s = short_visits[i];
        const Visit& f = history.visits[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(s.ok) << s.error;
        EXPECT_TRUE(f.ok) << f.error;
        EXPECT_EQ(s.kind, "survey");
        EXPECT_EQ(s.survey, 1);
        EXPECT_EQ(s.loop_address, f.loop_address);
        EXPECT_EQ(s.detector(), f.detector());
        EXPECT_FALSE(s.detector().empty());
        EXPECT_EQ(s.code(), f.code());
        EXPECT_EQ(s.U0, f.U0);
        EXPECT_EQ(s.URC, f.URC);
        EXPECT_EQ(s.dirt_percent, f.dirt_percent);
        EXPECT_EQ(s.T1, f.T1);
        EXPECT_EQ(s.T2, f.T2);
        EXPECT_TRUE(s.image.empty()) << "a short read has no segments to keep";
        EXPECT_FALSE(f.image.empty());
        // A full read must cost close to four mandated waits, allowing 1000 ms of slack, which is
        // the quarter ratio the test name claims.
        EXPECT_GE(waits_per_detector[i], 4 * Survey_read::panel_wait_ms - 1000);
    }
}

// UR is read only when URC cannot stand for it; the dirt then follows UR.
TEST_F(Loop_survey_test, reads_UR_when_URC_does_not_replace_it)
{
    Scene scene = default_scene();
    // Replaces the loop with a single entry, the detector at address 1, so exactly one visit is
    // expected.
    scene.panel->loop = {{1, scene.panel->loop.at(1)}};
    // The survey must then report 950 as URC and also read UR.
    scene.panel->loop[1].words[0x1080] = {950};
    build(scene);
    survey(false);
    ASSERT_EQ(history.visits.size(), 1u);
    const Visit& v = history.visits[0];
    ASSERT_TRUE(v.ok) << v.error;
    EXPECT_EQ(v.URC, 950);
    EXPECT_TRUE(v.UR);
    // The extra UR read must add at least 750 ms on top of the mandated wait.
    EXPECT_GE(waits_per_detector[0], Survey_read::panel_wait_ms + 750);
}

TEST_F(Loop_survey_test, a_failing_detector_is_recorded_and_passed)
{
    Scene scene = default_scene();
    // Address 5 is the second detector visited in the default scene, so its failure must sit
    // between two successful visits.
    scene.panel->loop[5].faults.bad_crc = 1.0;
    build(scene);
    const Survey done = survey(false);
    ASSERT_EQ(history.visits.size(), 3u);
    EXPECT_TRUE(history.visits[0].ok);
    EXPECT_FALSE(history.visits[1].ok);
    EXPECT_EQ(history.visits[1].loop_address, 5);
    EXPECT_FALSE(history.visits[1].error.empty());
    EXPECT_TRUE(history.visits[2].ok) << history.visits[2].error;
    EXPECT_FALSE(done.stopped);
}

TEST_F(Loop_survey_test, stops_between_detectors_and_tells_the_time_left)
{
    build(default_scene());
    int asked = 0;
    // The first call returns false and lets one detector run; the second call returns true and
    // stops before the next detector.
    const Survey done = survey(false, {.stop_requested = [&] { return ++asked > 1; }});
    EXPECT_TRUE(done.stopped);
    ASSERT_EQ(history.visits.size(), 1u);
    ASSERT_EQ(history.finished.size(), 1u);
    EXPECT_TRUE(history.finished[0].stopped);
    // Only one starting hook fired, and its estimate was taken before any detector was read.
    ASSERT_EQ(progress.size(), 1u);
    // Three short reads and the ten seconds of the disconnect.
    EXPECT_EQ(progress[0].remaining_ms, 3 * std::int64_t(Survey_read::panel_wait_ms) + 10000);
}

} // namespace
} // namespace kw
