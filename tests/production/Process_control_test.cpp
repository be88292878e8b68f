/*
 * Exercises Process_control through Control_fixture, whose script simulates the dongle and the
 * plugged detector and records each device operation so that tests can count them. A typical test
 * builds a control with make_control, hands it a plan of Process_step values with assign_plan,
 * then calls cycle or cycles_acknowledged and checks the plan's done flags, the status texts and
 * the detector's memory words. The detector flags live in the shared context, so they carry the
 * greeting from cycle to cycle and even from one control to the next. No step runs until a new
 * detector is acknowledged. set takes the CMPL setting and whether CRC errors are ignored, and
 * check_u0_samples is also tested on its own.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Control_fixture.hpp"
#include "production/Config_encoder.hpp"

namespace kw::test {
namespace {

using S = Process_step;
namespace text = process_text;

class Process_control_test : public Control_fixture {};

// A fresh control has asked for its accessor once, with CMPL -1, and the accessor talks to address
// 255. Both status states start at 1, the value texts are empty and the decimal URC text is "-1".
TEST_F(Process_control_test, CreatedEmptyWithUniversalAddressAndAutomaticCmpl)
{
    auto control = make_control();
    EXPECT_EQ(control->dongle_state(), 1);
    EXPECT_EQ(control->detector_state(), 1);
    EXPECT_EQ(control->dongle_text(), "");
    EXPECT_EQ(control->code_number(), 0);
    EXPECT_EQ(control->value_text(vt_F3), "");
    EXPECT_EQ(control->value_text(vt_URC_decimal), "-1");
    EXPECT_EQ(script->accessor_cmpl, std::vector<std::int32_t>{-1});
    EXPECT_EQ(control->accessor().detector_address(), 255);
    EXPECT_EQ(control->procedures().memory_access(), &control->accessor());
    EXPECT_FALSE(control->procedures().ignore_crc());
}

TEST_F(Process_control_test, FirstCycleWithADetectorRunsNoStepUntilAcknowledged)
{
    auto control = make_control();
    // The detector is found in the first cycle but flagged as new. While that flag is not
    // acknowledged, each of the three cycles makes no device operation, yet the texts and the code
    // are already filled: 62 is the first identity number, 0x3e.
    control->assign_plan(plan_of({S::read_address, S::read_u0, S::read_ur, S::read_u0_flash, S::read_t,
                                  S::read_config}));
    for (int i = 0; i < 3; ++i) {
        control->cycle();
        EXPECT_EQ(script->device_operations(), 0u) << "cycle " << i;
    }
    EXPECT_EQ(control->dongle_text(), text::dongle_present);
    EXPECT_EQ(control->dongle_state(), 2);
    EXPECT_EQ(control->detector_text(), text::detector_present);
    EXPECT_EQ(control->detector_state(), 2);
    EXPECT_EQ(control->code_text(), "0x3e1234");
    EXPECT_EQ(control->code_number(), 62);
    EXPECT_TRUE(context.detector_flags().new_detector());

    // Acknowledging releases the plan: the one next cycle runs every requested step and clears the
    // new-detector flag.
    context.detector_flags().acknowledge();
    control->cycle();
    EXPECT_GT(script->device_operations(), 0u);
    EXPECT_TRUE(control->plan().all_requested_done());
    EXPECT_FALSE(context.detector_flags().new_detector());
}

TEST_F(Process_control_test, MissingDongleReportsAndResetsProgressInEveryCycle)
{
    auto control = make_control();
    control->assign_plan(plan_of({S::read_config, S::read_ur}));
    // CMPL is fixed at 7 and CRC is checked. The two acknowledged cycles greet the detector and
    // then read the configuration and UR.
    control->set(7, false);
    cycles_acknowledged(*control, 2);
    ASSERT_TRUE(control->plan().done(S::read_config));
    ASSERT_EQ(control->value_text(vt_URC_decimal), "600");

    script->dongle = false;
    // With the dongle gone, no cycle asks for the identity (no get_info). Each cycle reports
    // dongle and detector missing and wipes the done flags and value texts again, so two cycles in
    // a row show the same state.
    for (int i = 0; i < 2; ++i) {
        script->clear_record();
        control->cycle();
        EXPECT_EQ(script->count(Op::get_info), 0);
        EXPECT_EQ(control->dongle_text(), text::dongle_missing);
        EXPECT_EQ(control->dongle_state(), 1);
        EXPECT_EQ(control->detector_text(), text::detector_missing);
        EXPECT_EQ(control->detector_state(), 1);
        EXPECT_EQ(control->code_text(), "0x0000");
        EXPECT_EQ(control->code_number(), 0);
        EXPECT_FALSE(control->plan().done(S::read_config));
        EXPECT_FALSE(control->plan().done(S::read_ur));
        EXPECT_EQ(control->value_text(vt_F3), "");
        EXPECT_EQ(control->value_text(vt_URC_decimal), "-1");
        // The line's fixed CMPL level survives a dongle pulled out for a moment.
        EXPECT_EQ(control->cmpl_setting(), 7);
    }
    // The same detector is not greeted again when the dongle comes back.
    script->dongle = true;
    script->clear_record();
    // No acknowledge is called here, yet read_config is done after this single cycle, so the known
    // detector's steps run at once.
    control->cycle();
    EXPECT_FALSE(context.detector_flags().new_detector());
    EXPECT_TRUE(control->plan().done(S::read_config));
}

// One way the identity request can end: the pair of numbers the script answers with (or none) and
// the result code of get_info.
struct Identity_case {
    const char* name;
    std::optional<std::pair<int, int>> identity;
    int result;
};

TEST_F(Process_control_test, IdentityWithAZeroOrAFailedRequestMeansNoDetector)
{
    // Two answers that hold a zero and two failed requests; each must read as no detector.
    const Identity_case cases[] = {
        {"info byte 0", std::pair{0, 0x1234}, OK},
        {"value 0", std::pair{62, 0}, OK},
        {"no answer", std::nullopt, NO_ANSWER},
        {"crc error", std::nullopt, CRC_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from cleared flags and a normally answering script, so the first cycle
        // greets and acknowledges a detector before the bad answer is set.
        context.detector_flags().clear();
        script->identity.reset();
        script->fail_always(Op::get_info, OK);
        auto control = make_control();
        cycles_acknowledged(*control, 1);
        ASSERT_TRUE(context.detector_flags().acknowledged());

        script->identity = c.identity;
        script->fail_always(Op::get_info, c.result);
        // After a single bad answer the texts already show no detector, while the dongle stays
        // present (state 2).
        control->cycle();
        EXPECT_EQ(control->code_number(), 0);
        EXPECT_EQ(control->code_text(), "0x0000");
        EXPECT_EQ(control->detector_text(), text::detector_missing);
        EXPECT_EQ(control->detector_state(), 1);
        EXPECT_EQ(control->dongle_state(), 2);
        // One missing answer is a glitch of the contact: the detector is still the one greeted.
        EXPECT_TRUE(context.detector_flags().acknowledged());
        // The first bad cycle plus missed_answers_for_removal - 1 more make
        // missed_answers_for_removal misses in a row. After that the detector counts as removed
        // and its seen and acknowledged flags are cleared.
        for (int i = 1; i < Process_control::missed_answers_for_removal; ++i)
            control->cycle();
        EXPECT_FALSE(context.detector_flags().seen());
        EXPECT_FALSE(context.detector_flags().acknowledged());
    }
}

// Identity (1, 2) shows as "0x0102" with code_number 1: the text holds both numbers in hex, the
// number only the first. Compare (62, 0x1234) giving "0x3e1234" above.
TEST_F(Process_control_test, CodeTextShowsBothIdentityNumbers)
{
    script->identity = std::pair{1, 2};
    auto control = make_control();
    control->cycle();
    EXPECT_EQ(control->code_text(), "0x0102");
    EXPECT_EQ(control->code_number(), 1);
}

// Two acknowledged cycles: the greeting, then the read. Each value text is four hex digits; URC
// 0x0258 also shows in decimal as 600.
TEST_F(Process_control_test, ConfigurationReadFillsTheValueTexts)
{
    auto control = make_control();
    control->assign_plan(plan_of({S::read_config}));
    cycles_acknowledged(*control, 2);

    EXPECT_TRUE(control->plan().done(S::read_config));
    EXPECT_EQ(control->detector_text(), text::config_read_ok);
    EXPECT_EQ(control->message_text(), "");
    EXPECT_EQ(control->value_text(vt_F3), "0x4e21");
    EXPECT_EQ(control->value_text(vt_A1), "0x0001");
    EXPECT_EQ(control->value_text(vt_UR), "0x0258");
    EXPECT_EQ(control->value_text(vt_U0), "0x0064");
    EXPECT_EQ(control->value_text(vt_URC), "0x0258");
    EXPECT_EQ(control->value_text(vt_URC_decimal), "600");
    // The stored CRCs equal the computed ones, which is why this read counts as good.
    EXPECT_EQ(control->value_text(vt_CRC_B), control->value_text(vt_calc_CRC_B));
    EXPECT_EQ(control->value_text(vt_CRC_C), control->value_text(vt_calc_CRC_C));
    EXPECT_EQ(control->value_text(vt_CRC_D), control->value_text(vt_calc_CRC_D));
    // After the read, the procedures' progress is back at position 0 with the label "[...]".
    EXPECT_EQ(control->procedures().progress_position(), 0);
    EXPECT_EQ(control->procedures().progress_label(), "[...]");

    // Done is done: the configuration is not read again.
    script->clear_record();
    control->cycle();
    EXPECT_TRUE(script->arguments(Op::read).empty());
}

TEST_F(Process_control_test, CrcMismatchFailsTheReadUnlessCrcErrorsAreIgnored)
{
    // The same erased detector memory is tried twice: once with CRC checked, once with set(-1,
    // true) ignoring CRC errors.
    for (bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "ignore_crc" : "crc checked");
        context.detector_flags().clear();
        auto setup = detector_setup();
        setup.base = Detector_memory_base::erased;
        plug(setup);
        auto control = make_control();
        control->set(-1, ignore);
        control->assign_plan(plan_of({S::read_config}));
        cycles_acknowledged(*control, 2);

        // Erased memory fails the CRC check. Only with CRC ignored does the read count as done and
        // show the erased words (0xffff, URC 65535).
        EXPECT_EQ(control->plan().done(S::read_config), ignore);
        if (ignore) {
            EXPECT_EQ(control->detector_text(), text::config_read_ok);
            EXPECT_EQ(control->detector_state(), 2);
            EXPECT_EQ(control->value_text(vt_F3), "0xffff");
            EXPECT_EQ(control->value_text(vt_A1), "0x00ff");
            EXPECT_EQ(control->value_text(vt_URC_decimal), "65535");
            EXPECT_EQ(control->message_text(), "");
        } else {
            EXPECT_EQ(control->detector_text(), text::config_read_error);
            EXPECT_EQ(control->detector_state(), 1);
            EXPECT_EQ(control->value_text(vt_F3), "");
            // rfind with position 0 returns 0 only when the message starts with the CRC error
            // text.
            EXPECT_EQ(control->message_text().rfind("Błąd CRC w konfiguracji! ", 0), 0u);
        }
    }
}

TEST_F(Process_control_test, ReadFailedOnTheLinkIsNotTakenAsReadEvenWhenCrcErrorsAreIgnored)
{
    // Values that were never read must not be written back as the detector's settings.
    auto control = make_control();
    control->set(-1, true);
    control->assign_plan(plan_of({S::read_config, S::write_address}, 7));
    // A thousand failing reads keep read_config failing in all three cycles. write_address depends
    // on that read, so it issues no write and no erase.
    script->fail(Op::read, 1000);
    cycles_acknowledged(*control, 3);

    EXPECT_FALSE(control->plan().done(S::read_config));
    EXPECT_FALSE(control->plan().done(S::write_address));
    EXPECT_TRUE(script->arguments(Op::write).empty());
    EXPECT_TRUE(script->arguments(Op::erase).empty());
    EXPECT_EQ(control->detector_text(), text::config_read_error);
    EXPECT_EQ(control->message_text().rfind("Błąd komunikacji z czujką. ", 0), 0u);

    script->stop_failing(Op::read); // retried in the next cycle
    control->cycle();
    EXPECT_TRUE(control->plan().done(S::read_config));
    EXPECT_TRUE(control->plan().done(S::write_address));
    // The retried cycle also performs the dependent address write, using the plan address 7.
    EXPECT_EQ(script->detector->word(krv58::address::A1), 7);
}

// A write goes over what was read: a plan that asks for a write without the read
// gets the read, instead of waiting for it for ever.
TEST_F(Process_control_test, AWriteWithoutTheReadStepGetsTheReadFirst)
{
    KRV58_flash_config values;
    values.F3 = 0x0001;
    values.ANS = 20;
    // The encoder supplies the configuration values that write_config stores.
    Fixed_config_encoder encoder(values);
    auto control = make_control();
    control->set_config_encoder(&encoder);
    control->assign_plan(plan_of({S::write_config, S::write_address}, 9));
    // assign_plan adds read_config on its own when the plan asks for write_config without it.
    EXPECT_TRUE(control->plan().requested(S::read_config));
    cycles_acknowledged(*control, 3);

    EXPECT_TRUE(control->plan().done(S::read_config));
    EXPECT_TRUE(control->plan().done(S::write_config));
    EXPECT_TRUE(control->plan().done(S::write_address));
    EXPECT_TRUE(control->detector_done());
    EXPECT_EQ(script->detector->word(krv58::address::A1), 9);
}

// Runs twice. Without write_address the editor's A1 (33) is written; with it the plan address 7
// wins. address_before is the 1 read before the write.
TEST_F(Process_control_test, ConfigurationWriteTakesTheEditorValuesAndThePlanAddress)
{
    KRV58_flash_config values;
    values.F3 = 0x0801;
    values.F4 = 0x0800;
    values.A1 = 33;
    values.A2 = 44;
    values.ANS = 20;
    values.ALM = 60;
    // Explains the SP check below: 0 in the editor values ends up as 100 in the detector.
    values.SP = 0; // stored as 100
    values.HC = 5;
    values.ST = 12;
    Fixed_config_encoder encoder(values);

    for (bool write_address : {false, true}) {
        SCOPED_TRACE(write_address ? "with address" : "editor address");
        context.detector_flags().clear();
        auto detector = plug();
        auto control = make_control();
        control->set_config_encoder(&encoder);
        auto plan = plan_of({S::read_config, S::write_config}, 7);
        plan.set_requested(S::write_address, write_address);
        control->assign_plan(plan);
        cycles_acknowledged(*control, 2);

        EXPECT_TRUE(control->plan().done(S::write_config));
        EXPECT_EQ(detector->word(krv58::address::A1), write_address ? 7 : 33);
        EXPECT_EQ(control->address_now(), write_address ? 7 : 33);
        EXPECT_EQ(control->address_before(), 1);
        EXPECT_EQ(detector->word(krv58::address::A2), 44);
        EXPECT_EQ(detector->word(krv58::address::SP), 100);
        EXPECT_EQ(detector->word(krv58::address::ANS), 20);
        EXPECT_EQ(detector->word(krv58::address::ST), 12);
        // write_address sets the WEL bit of the primary address; write_config alone does not.
        EXPECT_EQ(detector->word(krv58::address::F3), write_address ? 0x0821 : 0x0801);
        EXPECT_EQ(control->detector_text(), text::config_write_ok);
    }
}

// With no config encoder set, the write step stays undone and nothing is written, though the read
// finishes.
TEST_F(Process_control_test, ConfigurationWriteWithoutAnEditorWaits)
{
    auto control = make_control();
    control->assign_plan(plan_of({S::read_config, S::write_config}));
    cycles_acknowledged(*control, 3);
    EXPECT_TRUE(control->plan().done(S::read_config));
    EXPECT_FALSE(control->plan().done(S::write_config));
    EXPECT_TRUE(script->arguments(Op::write).empty());
}

TEST_F(Process_control_test, AddressWriteChangesOnlyTheAddressAndTheWelBit)
{
    auto detector = plug();
    auto control = make_control();
    // Only the low byte of 0x107 is written, so A1 becomes 7.
    control->assign_plan(plan_of({S::read_config, S::write_address}, 0x107)); // low byte counts
    cycles_acknowledged(*control, 2);

    EXPECT_TRUE(control->plan().done(S::write_address));
    EXPECT_TRUE(control->plan().done(S::read_address));
    EXPECT_EQ(detector->word(krv58::address::A1), 7);
    // F3 only gains 0x20; ANS 10 and HC 3 keep the values the script's detector started with.
    EXPECT_EQ(detector->word(krv58::address::F3), 0x4E21 | 0x20);
    EXPECT_EQ(detector->word(krv58::address::ANS), 10);
    EXPECT_EQ(detector->word(krv58::address::HC), 3);
    EXPECT_EQ(control->address_before(), 1);
    EXPECT_EQ(control->address_now(), 7);

    // In the next cycle no done step is repeated; the only read made is of A1.
    script->clear_record();
    control->cycle();
    EXPECT_TRUE(script->arguments(Op::write).empty());
    EXPECT_EQ(script->arguments(Op::read), std::vector<std::int32_t>{krv58::address::A1});
}

// A UR value to request and whether it may reach the detector.
struct Ur_case {
    std::int32_t ur;
    bool written;
};

// 11 and 900 are written; 10, 901 and -5 are refused before any device operation, so UR and URC
// stay at 600.
TEST_F(Process_control_test, UrOutsideElevenToNineHundredIsNeverWritten)
{
    const Ur_case cases[] = {{10, false}, {11, true}, {900, true}, {901, false}, {-5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ur);
        context.detector_flags().clear();
        script->clear_record();
        auto detector = plug();
        auto control = make_control();
        control->assign_plan(plan_of({S::write_ur}, 1, c.ur));
        cycles_acknowledged(*control, 3);

        EXPECT_EQ(control->plan().done(S::write_ur), c.written);
        EXPECT_EQ(detector->word(krv58::address::UR), c.written ? c.ur : 600);
        EXPECT_EQ(detector->word(krv58::address::URC), c.written ? c.ur : 600);
        if (!c.written) {
            EXPECT_EQ(script->device_operations(), 0u);
        }
    }
}

// Cycles until write U0 is decided: one greeting cycle, five samples, the sixth
// call completes them, the next checks.
constexpr int cycles_to_u0_check = 8;

// The script's dust reading defaults to 120, as the written U0 shows. After seven cycles five
// samples are complete, but nothing is written yet and the configuration U0 is still 100. The
// eighth cycle checks the samples, writes 120 and reads value 28 once. read_u0_flash is then
// cleared and rereads 120 in the following cycle.
TEST_F(Process_control_test, WriteU0StoresTheDustAfterFiveGoodSamplesAndRereadsTheFlashU0)
{
    auto detector = plug();
    auto control = make_control();
    control->assign_plan(plan_of({S::write_u0, S::read_u0_flash}));
    cycles_acknowledged(*control, cycles_to_u0_check - 1);
    EXPECT_TRUE(control->u0_samples_complete());
    EXPECT_EQ(control->u0_sample_count(), 5);
    EXPECT_FALSE(control->plan().done(S::write_u0));
    EXPECT_EQ(control->procedures().config().U0, 100);

    cycles_acknowledged(*control, 1);
    EXPECT_TRUE(control->plan().done(S::write_u0));
    EXPECT_EQ(script->count(Op::read_value, 28), 1);
    EXPECT_EQ(detector->word(krv58::address::U0), 120);
    // The U0 flash read runs again after the write.
    EXPECT_FALSE(control->plan().done(S::read_u0_flash));
    cycles_acknowledged(*control, 1);
    EXPECT_TRUE(control->plan().done(S::read_u0_flash));
    EXPECT_EQ(control->procedures().config().U0, 120);
    EXPECT_TRUE(control->plan().all_done());
}

TEST_F(Process_control_test, FailedU0CheckIsRepeatedWithTheSameSamples)
{
    auto detector = plug();
    auto control = make_control();
    control->assign_plan(plan_of({S::write_u0}));
    cycles_acknowledged(*control, 1);
    // The first three samples are 50, 50 and 200. Their mean is 100 and 200 lies 100 away, so the
    // check gives -2 (see the table test below).
    for (std::uint16_t dust : {50, 50, 200, 60, 60}) {
        detector->set_dust(dust);
        cycles_acknowledged(*control, 1);
    }
    // The dust changes to 100, but the five stored samples are kept. The next four checks
    // therefore fail the same way, and value 28 is never read.
    detector->set_dust(100);
    cycles_acknowledged(*control, 4);

    EXPECT_FALSE(control->plan().done(S::write_u0));
    EXPECT_EQ(script->count(Op::read_value, 28), 0);
    EXPECT_EQ(control->u0_samples(), (std::array<std::uint16_t, 5>{50, 50, 200, 60, 60}));
}

TEST_F(Process_control_test, FailedDustReadStoresThePreviousReadingAsASample)
{
    auto detector = plug();
    auto control = make_control();
    control->assign_plan(plan_of({S::read_u0}));
    cycles_acknowledged(*control, 1);

    detector->set_dust(100);
    cycles_acknowledged(*control, 1);
    EXPECT_TRUE(control->plan().done(S::read_u0));
    detector->set_dust(150);
    // Reading value 2 fails once with NO_ANSWER. read_u0 stays undone for that cycle, yet the
    // previous reading 100 is stored as its sample, giving 100, 100, 150.
    script->fail(Op::read_value, 1, NO_ANSWER, 2);
    cycles_acknowledged(*control, 1);
    EXPECT_FALSE(control->plan().done(S::read_u0));
    cycles_acknowledged(*control, 1);
    EXPECT_TRUE(control->plan().done(S::read_u0));
    EXPECT_EQ(control->u0_sample_count(), 3);
    EXPECT_EQ(control->u0_samples(), (std::array<std::uint16_t, 5>{100, 100, 150, 0, 0}));
}

// Five U0 samples and the result check_u0_samples must return for them.
struct Sample_case {
    std::array<std::uint16_t, 5> samples;
    int result;
};

// The table shows the rules. Any of the first three samples outside 1..299 gives -1 (0 and 300 do,
// although 300 is also far from the mean). Otherwise the result is their integer mean, for example
// 375 / 3 = 125. If a sample lies more than 50 from the mean, the result is -2 (176 against 125).
TEST(Process_control_u0_check, FollowsTheTableOfTheFirstThreeSamples)
{
    const Sample_case cases[] = {
        {{100, 120, 140, 0, 0}, 120},
        {{100, 100, 175, 0, 0}, 125}, // 175 is exactly 50 away
        {{100, 100, 176, 0, 0}, -2},
        {{50, 50, 200, 0, 0}, -2},
        {{0, 100, 100, 100, 100}, -1},
        {{100, 300, 100, 100, 100}, -1},
        {{299, 299, 299, 0, 0}, 299},
        {{1, 1, 1, 0, 0}, 1},
        {{100, 100, 100, 0, 999}, 100}, // the last two never count
    };
    for (const auto& c : cases)
        EXPECT_EQ(Process_control::check_u0_samples(c.samples), c.result)
            << c.samples[0] << " " << c.samples[1] << " " << c.samples[2];
}

// read_t runs in every acknowledged cycle. One failing read of value 3 clears its done flag, and
// the next cycle sets it again. The greeting cycle reads nothing, so the four cycles make three
// reads of value 3.
TEST_F(Process_control_test, TemperatureIsReadInEveryCycleAndAFailureClearsDone)
{
    auto control = make_control();
    control->assign_plan(plan_of({S::read_t}));
    cycles_acknowledged(*control, 2);
    EXPECT_TRUE(control->plan().done(S::read_t));

    script->fail(Op::read_value, 1, NO_ANSWER, 3);
    cycles_acknowledged(*control, 1);
    EXPECT_FALSE(control->plan().done(S::read_t));
    EXPECT_FALSE(control->plan().all_done());
    cycles_acknowledged(*control, 1);
    EXPECT_TRUE(control->plan().done(S::read_t));
    EXPECT_EQ(script->count(Op::read_value, 3), 3);
}

// A step to run and how many Op::read operations and reads of value 3 fail in its run.
struct Fault_case {
    const char* name;
    S step;
    int failing_reads;
    int failing_value_3;
};

// Each step runs with plan address 1 and UR 500. The first cycle only greets. The failures given
// for the case make the step fail in the second cycle, and with them used up the third succeeds.
TEST_F(Process_control_test, AFailedStepStaysNotDoneAndIsRetriedInTheNextCycle)
{
    const Fault_case cases[] = {
        {"read address", S::read_address, 1, 0},
        {"read UR", S::read_ur, 1, 0},
        {"read U0 flash", S::read_u0_flash, 1, 0},
        {"write UR", S::write_ur, 2, 0},
        {"read T", S::read_t, 0, 1},
        {"read configuration", S::read_config, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        context.detector_flags().clear();
        plug();
        auto control = make_control();
        control->assign_plan(plan_of({c.step}, 1, 500));
        cycles_acknowledged(*control, 1);
        script->fail(Op::read, c.failing_reads);
        script->fail(Op::read_value, c.failing_value_3, NO_ANSWER, 3);
        cycles_acknowledged(*control, 1);
        EXPECT_FALSE(control->plan().done(c.step));
        cycles_acknowledged(*control, 1);
        EXPECT_TRUE(control->plan().done(c.step));
    }
}

TEST_F(Process_control_test, EachNewDetectorIsProgrammedAfreshInProduction)
{
    // true selects production mode, where each new detector starts with a fresh plan.
    auto control = make_control(true);
    control->assign_plan(plan_of({S::read_config, S::write_address}, 5));
    cycles_acknowledged(*control, 2);
    ASSERT_EQ(script->detector->word(krv58::address::A1), 5);

    // An unplugged detector stops answering. After missed_answers_for_removal cycles it is
    // removed, but its done flags stay on show.
    script->detector->set_plugged(false);
    for (int i = 0; i < Process_control::missed_answers_for_removal; ++i)
        control->cycle();
    EXPECT_FALSE(context.detector_flags().seen());
    // The finished detector's progress stays on show until the next one comes.
    EXPECT_TRUE(control->plan().done(S::write_address));

    // A detector with another identity is greeted as new, which clears the done flags and value
    // texts. The plan address is changed to 6 before the acknowledgment, so the write uses 6.
    auto second = plug(detector_setup(62, 0x2222));
    control->cycle();
    EXPECT_TRUE(context.detector_flags().new_detector());
    EXPECT_FALSE(control->plan().done(S::write_address));
    EXPECT_EQ(control->value_text(vt_F3), "");
    control->set_plan_address(6); // "Auto ADR+1"
    context.detector_flags().acknowledge();
    control->cycle();
    EXPECT_TRUE(control->plan().done(S::write_address));
    EXPECT_EQ(second->word(krv58::address::A1), 6);
    EXPECT_EQ(control->address_before(), 1);
}

TEST_F(Process_control_test, InMonitorModeProgressCarriesOverToTheNextDetector)
{
    // false selects monitor mode. After one unplugged cycle a different detector comes, and its
    // read_config counts as done without any read.
    auto control = make_control(false);
    control->assign_plan(plan_of({S::read_config}));
    cycles_acknowledged(*control, 2);
    script->detector->set_plugged(false);
    control->cycle();
    plug(detector_setup(62, 0x2222));
    script->clear_record();
    cycles_acknowledged(*control, 2);
    EXPECT_TRUE(control->plan().done(S::read_config));
    EXPECT_TRUE(script->arguments(Op::read).empty());
}

// The flags live in the fixture's context, not in the control. The second control therefore sees
// the first one's acknowledgment and runs its steps in its first cycle.
TEST_F(Process_control_test, ARestartedControlDoesNotGreetAnAcknowledgedDetectorAgain)
{
    {
        auto first = make_control();
        cycles_acknowledged(*first, 1);
    }
    auto second = make_control();
    second->assign_plan(plan_of({S::read_ur}));
    second->cycle();
    EXPECT_FALSE(context.detector_flags().new_detector());
    EXPECT_TRUE(second->plan().done(S::read_ur)); // steps run in its very first cycle
}

// set(-1, true) keeps the starting CMPL, so the accessor stays the same object and only ignore_crc
// changes. Setting 5 requests a new accessor, recorded in accessor_cmpl, and the procedures follow
// it. Setting 5 again requests none.
TEST_F(Process_control_test, AccessorFollowsTheHandedCmplSetting)
{
    auto control = make_control();
    MSP430_bootloader* first = &control->accessor();
    control->set(-1, true);
    EXPECT_EQ(&control->accessor(), first);
    EXPECT_TRUE(control->procedures().ignore_crc());

    control->set(5, false);
    EXPECT_EQ(script->accessor_cmpl, (std::vector<std::int32_t>{-1, 5}));
    EXPECT_EQ(control->procedures().memory_access(), &control->accessor());
    EXPECT_EQ(control->accessor().detector_address(), 255);
    EXPECT_FALSE(control->procedures().ignore_crc());
    control->set(5, false);
    EXPECT_EQ(script->accessor_cmpl.size(), 2u);

    control->assign_plan(plan_of({S::read_ur}));
    cycles_acknowledged(*control, 2);
    EXPECT_TRUE(control->plan().done(S::read_ur));
}

} // namespace
} // namespace kw::test
