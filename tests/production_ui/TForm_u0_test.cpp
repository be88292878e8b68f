// The production window pass by pass: the lamps, edits and labels each update shows,
// with the runner's updates run on this thread between single control cycles.
#include "TForm_u0_fixture.hpp"

#include "config/KRV58_flash_config.hpp"

#include <QPlainTextEdit>
#include <QProgressBar>

namespace kw::test {
namespace {

using S = Process_step;
namespace address = krv58::address;

// Adds nothing to the fixture; it only gives these cases their own suite name.
class Production_window_test : public Production_window_fixture {};

// Every step off, so a case switches on only what it names.
void clear_choices(TForm_u0& form)
{
    // Checking the ignore button of each of the three radio groups turns that group's read and
    // write off; the four check boxes are cleared directly.
    form.RadioButton_adr_ignore->setChecked(true);
    form.RadioButton_u0_ignore->setChecked(true);
    form.RadioButton_ur_ignore->setChecked(true);
    form.CheckBox_read_U0F->setChecked(false);
    form.CheckBox_read_T->setChecked(false);
    form.CheckBox_read_config->setChecked(false);
    form.CheckBox_write_config->setChecked(false);
}

TEST_F(Production_window_test, ThePlanFollowsTheChoicesOfTheWindow)
{
    build_one();
    {
        SCOPED_TRACE("as the window starts");
        // The defaults ask for five reads and nothing else: no write, no configuration read,
        // address 1 and UR 600.
        const Process_plan plan = form->production_plan();
        for (S step : {S::read_address, S::read_u0, S::read_ur, S::read_u0_flash, S::read_t})
            EXPECT_TRUE(plan.requested(step)) << process_step_name(step);
        for (S step : {S::write_address, S::write_u0, S::write_ur, S::read_config, S::write_config})
            EXPECT_FALSE(plan.requested(step)) << process_step_name(step);
        EXPECT_EQ(plan.address(), 1);
        EXPECT_EQ(plan.ur(), 600);
    }
    // Each case turns on one control alone, after clearing all the others, and expects the plan to
    // request exactly that control's step.
    struct Case {
        const char* control;
        S step;
    };
    const Case cases[] = {
        {"RadioButton_read_adr", S::read_address}, {"RadioButton_write_adr", S::write_address},
        {"RadioButton_read_u0", S::read_u0},       {"RadioButton_write_u0", S::write_u0},
        {"RadioButton_read_ur", S::read_ur},       {"RadioButton_write_ur", S::write_ur},
        {"CheckBox_read_U0F", S::read_u0_flash},   {"CheckBox_read_T", S::read_t},
        {"CheckBox_read_config", S::read_config},  {"CheckBox_write_config", S::write_config},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        clear_choices(*form);
        // The control is looked up by object name, so a renamed widget stops the test at the null
        // check instead of passing unnoticed.
        auto* button = form->findChild<QAbstractButton*>(QString::fromLatin1(c.control));
        ASSERT_NE(button, nullptr);
        button->setChecked(true);
        const Process_plan plan = form->production_plan();
        // A write goes over what was read: its box ticks the read box and locks it.
        const bool writes = c.step == S::write_address || c.step == S::write_config;
        // Every step is walked by index up to process_step_count, so any step not named by the
        // case must stay off.
        for (int i = 0; i < process_step_count; ++i)
            EXPECT_EQ(plan.requested(S(i)), S(i) == c.step || (writes && S(i) == S::read_config))
                << process_step_name(S(i));
        // The configuration-read box is disabled exactly when one of those two writes is chosen,
        // and enabled otherwise.
        EXPECT_EQ(form->CheckBox_read_config->isEnabled(), !writes);
    }
    // The plan reads the two spin boxes again on each production_plan call, so new values show at
    // once without a runner.
    form->CSpinEdit_adr->setValue(42);
    form->CSpinEdit_ur->setValue(750);
    EXPECT_EQ(form->production_plan().address(), 42);
    EXPECT_EQ(form->production_plan().ur(), 750);
}

TEST_F(Production_window_test, StoppingWithoutARunnerGreysAllThirteenLamps)
{
    build_one();
    // Every lamp is painted red first, so a lamp that stop_runner left alone would still be red
    // and fail below.
    for (Lamp* lamp : form->lamps())
        lamp->set_colour(lamp_colour::red);
    main->stop_runner();
    // Pins the window to thirteen lamps, so a lamp added to lamps() must also be greyed on stop.
    ASSERT_EQ(form->lamps().size(), 13u);
    for (Lamp* lamp : form->lamps()) {
        // Both brush and pen are checked, since a lamp can differ in either.
        EXPECT_EQ(lamp->brush_colour(), lamp_colour::grey) << lamp->objectName().toStdString();
        EXPECT_EQ(lamp->pen_colour(), lamp_colour::grey) << lamp->objectName().toStdString();
    }
}

TEST_F(Production_window_test, ReadStepsShowRedUntilTheCycleAfterTheGreetingThenTheirValues)
{
    build_one();
    // Address 50 and UR 0 are set so the pass's readings visibly replace them: the address box
    // becomes 1 and the UR box the detector's word.
    form->CheckBox_read_config->setChecked(true);
    form->CSpinEdit_ur->setValue(0);
    form->CSpinEdit_adr->setValue(50);
    // The returned runner does nothing by itself; each cycle, update and pass below is driven by
    // hand.
    auto run = stepped();

    // One control cycle and only the first update: the detector has been greeted but no step has
    // run.
    run->cycle();
    run->update_1();
    // Greeted in this pass, no step has run yet.
    for (const char* lamp : {"Shape_adr_read", "Shape_u0_read", "Shape_ur_read", "Shape_u0_flash_read", "Shape_T_read",
                             "Shape_config_read", "Shape_result"})
        EXPECT_EQ(colour(lamp), lamp_colour::red) << lamp;
    // No write was chosen, so the write lamps stay grey instead of red.
    for (const char* lamp : {"Shape_adr_write", "Shape_u0_write", "Shape_ur_write", "Shape_config_write"})
        EXPECT_EQ(colour(lamp), lamp_colour::grey) << lamp;
    // Each value edit holds -1 until its value has been read.
    for (const char* edit : {"Edit_u0", "Edit_u0_flash", "Edit_T1", "Edit_T2"})
        EXPECT_EQ(text(edit), "-1") << edit;
    // Straight after the greeting both lamps are bright green; the second update turns the dongle
    // lamp plain green.
    EXPECT_EQ(colour("Shape_dongle"), lamp_colour::bright_green);
    EXPECT_EQ(colour("Shape_osd"), lamp_colour::bright_green);
    EXPECT_EQ(form->Label_dev_state->text(), QString::fromUtf8(process_text::dongle_present));
    run->update_2();
    EXPECT_EQ(colour("Shape_dongle"), lamp_colour::green);
    // The code edit is filled by the second update, not by the first.
    EXPECT_EQ(text("Edit_code"), "0x3e1234");
    EXPECT_EQ(text("Edit_urc_dec"), "-1"); // the decimal URC text before any read
    EXPECT_EQ(form->Label_file->text(), "brak pliku");

    run->pass();
    const auto& detector = *devices.detector;
    for (const char* lamp : {"Shape_adr_read", "Shape_u0_read", "Shape_ur_read", "Shape_u0_flash_read", "Shape_T_read",
                             "Shape_config_read", "Shape_result"})
        EXPECT_EQ(colour(lamp), lamp_colour::green) << lamp;
    // The detector's address 1 replaces the 50 typed in before the start.
    EXPECT_EQ(form->CSpinEdit_adr->value(), 1);
    EXPECT_EQ(text("Edit_u0"), "120");
    EXPECT_EQ(text("Edit_T1"), "400");
    EXPECT_EQ(text("Edit_T2"), "402");
    // The flash U0 edit is compared with the simulated detector's word, not with a fixed number.
    EXPECT_EQ(text("Edit_u0_flash"), QString::number(detector.word(address::U0)));
    EXPECT_EQ(form->CSpinEdit_ur->value(), detector.word(address::UR));
    EXPECT_EQ(text("Edit_urc_dec"), QString::number(detector.word(address::URC)));
    EXPECT_EQ(form->Label_osd_info->text(), QString::fromUtf8(process_text::config_read_ok));
    // The message box mirrors the control's whole message text.
    EXPECT_EQ(form->Memo_msg->toPlainText(), QString::fromStdString(run->control().message_text()));

    // Pairs a configuration edit with the memory word it shows.
    struct Value {
        const char* edit;
        std::uint16_t address;
    };
    for (const Value& v : {Value{"Edit_c1", address::F3}, Value{"Edit_c2", address::A1}, Value{"Edit_c4", address::F4},
                           Value{"Edit_c7", address::SP}, Value{"Edit_c10", address::ST}, Value{"Edit_d2", address::UR},
                           Value{"Edit_d9", address::U0}, Value{"Edit_b1", address::URC},
                           Value{"Edit_crc_f_b", address::CRC_B}, Value{"Edit_crc_f_c", address::CRC_C},
                           Value{"Edit_crc_f_d", address::CRC_D}}) {
        // Each word is shown as 0x followed by four lowercase hex digits, so a word 0x0A01 reads
        // "0x0a01".
        EXPECT_EQ(text(v.edit), QString::asprintf("0x%04x", detector.word(v.address))) << v.edit;
    }
    // For a sound detector each Edit_crc_c_ edit must equal the Edit_crc_f_ edit of the same
    // segment.
    EXPECT_EQ(text("Edit_crc_c_c"), text("Edit_crc_f_c"));
    EXPECT_EQ(text("Edit_crc_c_d"), text("Edit_crc_f_d"));
    EXPECT_EQ(text("Edit_crc_c_b"), text("Edit_crc_f_b"));
}

TEST_F(Production_window_test, AMissingDongleShowsRedAndDarkRedAndNoDetector)
{
    // The dongle is there as an object but reports itself absent.
    Scene_dongle dongle;
    dongle.present = false;
    build_scene_with(dongle);
    auto run = stepped();
    run->cycle();
    run->update_1();
    EXPECT_EQ(colour("Shape_dongle"), lamp_colour::red);
    // With no dongle there is no detector, so the detector lamp stays grey rather than red.
    EXPECT_EQ(colour("Shape_osd"), lamp_colour::grey);
    EXPECT_EQ(form->Label_dev_state->text(), QString::fromUtf8(process_text::dongle_missing));
    EXPECT_EQ(form->Label_osd_info->text(), QString::fromUtf8(process_text::detector_missing));
    run->update_2();
    // Dark red after the second update, matching the bright green that turns to green when the
    // dongle is present.
    EXPECT_EQ(colour("Shape_dongle"), lamp_colour::dark_red);
    // The code edit shows zero instead of -1 when nothing could be read.
    EXPECT_EQ(text("Edit_code"), "0x0000");
    // The main window's own lamps belong to the monitor, not to production.
    EXPECT_EQ(main->findChild<Lamp*>(QStringLiteral("Shape_dongle"))->brush_colour(), lamp_colour::grey);
}

TEST_F(Production_window_test, AutoAddressIncrementGivesTheFirstDetectorTheNextAddress)
{
    build_one();
    clear_choices(*form);
    form->CheckBox_read_config->setChecked(true);
    form->RadioButton_write_adr->setChecked(true);
    form->CheckBox_increment_adr->setChecked(true);
    form->CSpinEdit_adr->setValue(5);
    auto run = stepped();

    // The first pass greets the detector and raises 5 to 6 in both the box and the running plan;
    // the write itself has not run, so its lamp is red.
    run->pass();
    EXPECT_EQ(form->CSpinEdit_adr->value(), 6);
    EXPECT_EQ(run->control().plan().address(), 6);
    EXPECT_EQ(colour("Shape_adr_write"), lamp_colour::red);

    // The second pass writes the raised address into A1.
    run->pass();
    EXPECT_EQ(devices.detector->word(address::A1), 6);
    EXPECT_EQ(colour("Shape_adr_write"), lamp_colour::green);
    EXPECT_EQ(form->CSpinEdit_adr->value(), 6);

    run->passes(3); // the same detector is not greeted again
    EXPECT_EQ(form->CSpinEdit_adr->value(), 6);
}

TEST_F(Production_window_test, WritingU0ShowsTheSamplingOnTheReadLampUntilTheValueIsStored)
{
    // Dust 130 differs from the default 120, so the sampled value can be told apart from the
    // default reading.
    Detector_setup setup = detector_with(0x1234);
    setup.dust = 130;
    build_one(setup);
    clear_choices(*form);
    form->RadioButton_write_u0->setChecked(true);
    auto run = stepped();

    // The first pass only greets: both U0 lamps are red and no sample is shown.
    run->pass();
    EXPECT_EQ(colour("Shape_u0_read"), lamp_colour::red);
    EXPECT_EQ(colour("Shape_u0_write"), lamp_colour::red);
    EXPECT_EQ(text("Edit_u0"), "-1");

    run->pass(); // the first sample
    // The sample makes the read lamp green with 130, while the write and the result stay red until
    // the value is stored.
    EXPECT_EQ(colour("Shape_u0_read"), lamp_colour::green);
    EXPECT_EQ(text("Edit_u0"), "130");
    EXPECT_EQ(colour("Shape_u0_write"), lamp_colour::red);
    EXPECT_EQ(colour("Shape_result"), lamp_colour::red);

    // Bounded so that a write that never finishes fails the checks below instead of hanging;
    // ++passes < 20 allows at most 19 more passes.
    int passes = 0;
    while (colour("Shape_u0_write") != lamp_colour::green && ++passes < 20)
        run->pass();
    EXPECT_EQ(colour("Shape_u0_write"), lamp_colour::green);
    EXPECT_EQ(colour("Shape_result"), lamp_colour::green);
    // The stored U0 is the sampled dust, 130.
    EXPECT_EQ(devices.detector->word(address::U0), 130);
}

TEST_F(Production_window_test, AUrOutsideTheAcceptedRangeStaysRed)
{
    build_one();
    clear_choices(*form);
    form->RadioButton_write_ur->setChecked(true);
    // 901 is outside the accepted range; four passes give the write every chance to run.
    form->CSpinEdit_ur->setValue(901);
    auto run = stepped();
    run->passes(4);
    EXPECT_EQ(colour("Shape_ur_write"), lamp_colour::red);
    EXPECT_EQ(devices.detector->word(address::UR), 600); // untouched
}

// The UR box is what the next start writes: after a write it must hold the value the
// detector now has, not a reading taken before the write (or none at all).
class Production_window_ur_write_test : public Production_window_fixture,
                                        public ::testing::WithParamInterface<bool> {};

TEST_P(Production_window_ur_write_test, AWrittenUrStaysInTheUrBox)
{
    build_one();
    clear_choices(*form);
    // The parameter switches the configuration read on or off, so the UR box is checked both ways.
    form->CheckBox_read_config->setChecked(GetParam());
    form->RadioButton_write_ur->setChecked(true);
    form->CSpinEdit_ur->setValue(750);
    auto run = stepped();
    int passes = 0;
    // At most 9 more passes before giving up.
    while (colour("Shape_ur_write") != lamp_colour::green && ++passes < 10)
        run->pass();
    ASSERT_EQ(colour("Shape_ur_write"), lamp_colour::green);
    EXPECT_EQ(devices.detector->word(address::UR), 750);
    // URC must follow UR, so both words hold the new value.
    EXPECT_EQ(devices.detector->word(address::URC), 750);
    // A fresh cycle and first update after the write refill the boxes from the detector; they must
    // now show 750.
    run->cycle();
    run->update_1();
    EXPECT_EQ(form->CSpinEdit_ur->value(), 750);
    EXPECT_EQ(text("Edit_urc_dec"), "750");
    EXPECT_EQ(form->production_plan().ur(), 750);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutConfigurationRead, Production_window_ur_write_test, ::testing::Bool());

TEST_F(Production_window_test, WritingTheConfigurationTakesTheEditorsSettingsAsTheyStand)
{
    build_one();
    clear_choices(*form);
    form->CheckBox_read_config->setChecked(true);
    form->CheckBox_write_config->setChecked(true);
    // 7 is set before the start, so a write that took the editor at the start would store 7.
    main->editor().set_value("CSpinEdit_hc", 7);
    auto run = stepped();
    run->pass();
    // Changed after the start: the write takes the editor as it is at the last update.
    main->editor().set_value("CSpinEdit_hc", 9);
    // The second update runs on its own here, between the two passes.
    run->update_2();
    run->pass();
    EXPECT_EQ(colour("Shape_config_write"), lamp_colour::green);
    // 9, not 7, shows the value was taken after the first pass.
    EXPECT_EQ(devices.detector->word(address::HC), 9);
    EXPECT_EQ(form->Label_osd_info->text(), QString::fromUtf8(process_text::config_write_ok));
}

TEST_F(Production_window_test, TheProgramCodeCheckComparesTheInformationByte)
{
    build_one();
    struct Case {
        bool check;
        int expected_code;
        std::int32_t code_number;
        const char* text;
        QColor colour;
    };
    // An equal code number is green, a different one red and zero unknown in black; with the check
    // off even an equal number reads as unknown.
    const Case cases[] = {
        {true, 62, 62, "Kod programu OK", QColor(0, 128, 0)},
        {true, 62, 63, "Kod programu niezgodny z wprowadzonym", QColor(255, 0, 0)},
        {true, 62, 0, "Kod programu nieznany", QColor(0, 0, 0)},
        {false, 62, 62, "Kod programu nieznany", QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code_number);
        form->CheckBox_code->setChecked(c.check);
        form->CSpinEdit_code->setValue(c.expected_code);
        // show_code is called directly; the two edits show the texts exactly as given, whatever
        // the outcome.
        form->show_code(QStringLiteral("0x3e01"), QStringLiteral("0x0005"), c.code_number);
        EXPECT_EQ(form->Label_code->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(form->Label_code->palette().color(QPalette::WindowText), c.colour);
        EXPECT_EQ(text("Edit_code"), "0x3e01");
        EXPECT_EQ(text("Edit_code2"), "0x0005");
    }

    // The same check against the live detector: 61 is a mismatch and 62 matches its code number.
    SCOPED_TRACE("from the detector in the dongle");
    form->CheckBox_code->setChecked(true);
    form->CSpinEdit_code->setValue(61);
    auto run = stepped();
    run->pass();
    EXPECT_EQ(form->Label_code->text(), "Kod programu niezgodny z wprowadzonym");
    form->CSpinEdit_code->setValue(62);
    run->pass();
    EXPECT_EQ(form->Label_code->text(), "Kod programu OK");
    // The editor's code edit receives the same code text as the production window.
    EXPECT_EQ(QString::fromStdString(main->editor().text(Editor_model::edit_code)), "0x3e1234");
}

TEST_F(Production_window_test, TheProgressOfAReadShowsOnBothWindows)
{
    build_one();
    clear_choices(*form);
    form->CheckBox_read_config->setChecked(true);
    auto run = stepped();
    // After two passes the configuration read is under way and its progress is shown.
    run->passes(2);
    EXPECT_EQ(form->ProgressBar->maximum(), Process_control::read_config_progress_max);
    EXPECT_EQ(form->ProgressBar->value(), run->control().procedures().progress_position());
    EXPECT_EQ(form->Label_progress->text(), QString::fromStdString(run->control().procedures().progress_label()));
    // The main window's bar, found by name, shows the same position as the production window's.
    EXPECT_EQ(main->findChild<QProgressBar*>(QStringLiteral("ProgressBar"))->value(),
              run->control().procedures().progress_position());
}

} // namespace
} // namespace kw::test

namespace kw::test {
namespace {

// A configuration write that keeps failing: the result lamp never shows green over it,
// its error (not only read errors) is in the message box, the address box shows the
// detector's own address rather than the one that was to be written, and after the
// third attempt the detector is given up with a call to take it out.
TEST_F(Production_window_test, AFailingWriteKeepsTheResultRedAndShowsItsErrorAndTheDetectorsAddress)
{
    Detector_setup setup = detector_with(0x1234);
    setup.faults.ignore_erase = true; // what is written over the old words does not verify
    build_one(setup);
    form->CheckBox_read_config->setChecked(true);
    form->CheckBox_write_config->setChecked(true);
    // The editor's address is set to 33, the value a write would carry; the box must not show it
    // while the write fails.
    main->editor().set_item_index("ComboBox_address_1", 33);
    auto run = stepped();
    run->passes(2); // greeted; read, every read step done, the write failed once
    EXPECT_EQ(colour("Shape_config_read"), lamp_colour::green);
    EXPECT_EQ(colour("Shape_config_write"), lamp_colour::red);
    EXPECT_EQ(colour("Shape_result"), lamp_colour::red);
    EXPECT_TRUE(form->Memo_msg->toPlainText().startsWith(QStringLiteral("Błąd zapisu")))
        << form->Memo_msg->toPlainText().toStdString();
    // Compared with the low byte of A1 only, the detector's own address.
    EXPECT_EQ(form->CSpinEdit_adr->value(), devices.detector->word(address::A1) & 0xFF);
    EXPECT_NE(form->CSpinEdit_adr->value(), 33);

    // Three more passes bring the write to its third failed attempt.
    run->passes(3);
    EXPECT_TRUE(run->control().detector_failed());
    EXPECT_EQ(colour("Shape_result"), lamp_colour::red);
    EXPECT_EQ(form->Label_osd_info->text(), QString::fromUtf8(process_text::detector_failed));
    // The message names the step and its count of failures.
    EXPECT_TRUE(form->Memo_msg->toPlainText().contains(QStringLiteral("write_config failed 3 times")))
        << form->Memo_msg->toPlainText().toStdString();
    // One SEG_C erase per attempt: three, so no fourth attempt was made.
    EXPECT_EQ(devices.detector->erase_count(krv58::SEG_C), 3u);
}

// The limits are judged, not only shown: a detector outside them never shows green.
TEST_F(Production_window_test, ADetectorOutsideTheLimitsIsNotGreen)
{
    build_one(); // dust 120, T 400 and 402
    struct Case {
        bool check;
        int t_max;
        QColor result;
    };
    // Limits off: green even with T max 400; on with 410: green; on with 400: red, because the
    // reading of 402 is above it.
    for (const Case& c : {Case{false, 400, lamp_colour::green}, Case{true, 410, lamp_colour::green},
                          Case{true, 400, lamp_colour::red}}) {
        SCOPED_TRACE(c.t_max);
        form->CheckBox_limits->setChecked(c.check);
        form->CSpinEdit_t_max->setValue(c.t_max);
        // A fresh runner for each case, so one case's result cannot carry into the next.
        auto run = stepped();
        run->passes(2);
        EXPECT_EQ(colour("Shape_result"), c.result);
    }
    form->CheckBox_limits->setChecked(true);
    // limits() reads the window as it stands: the default U0 minimum 15, the T max of 400 left by
    // the last case, and no program code.
    const Production_limits limits = form->limits();
    EXPECT_EQ(limits.u0_min, 15);
    EXPECT_EQ(limits.t_max, 400);
    EXPECT_FALSE(limits.program_code.has_value());
}

} // namespace
} // namespace kw::test
