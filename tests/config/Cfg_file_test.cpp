/*
 * Tests the settings-file reader and writer on an Editor_model. A hand-written file must load into
 * known register values and write back byte for byte, and the writer's 51-line CR LF layout is
 * pinned. Parameterized cases cover round trips through many states, single lines that apply or
 * are refused, and whole texts whose bad lines are counted as skipped while good ones still apply.
 * Lines apply in file order through the model's setters, so interlocks follow that order. The disk
 * tests use a folder per test, a write hook that fills the disk part way, and special files that
 * must be refused before any line applies.
 */
#include "config/Cfg_file.hpp"
#include "config/Cfg_file_format.hpp"
#include "config/Editor_codec.hpp"
#include "system/Test_system.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>

namespace kw {
namespace {

namespace fs = std::filesystem;

// Keyed by name over the 51 written controls, so two models compare as a whole and a mismatch
// prints by control name.
std::map<std::string, Control_state> file_controls(const Editor_model& m)
{
    std::map<std::string, Control_state> states;
    for (auto name : cfg_format::written_names())
        states[std::string(name)] = m.state(name);
    return states;
}

// The hand-written file: CRLF, ASCII, every line, in the written order.
const char* const hand_written =
    "RAB#RadioButton_lock$C=false\r\n"
    "RAB#RadioButton_NC$C=true\r\n"
    "RAB#RadioButton_NO$C=false\r\n"
    "RAB#RadioButton_reset$C=true\r\n"
    "RAB#RadioButton_WZ_NC$C=true\r\n"
    "RAB#RadioButton_WZ_NO$C=false\r\n"
    "RAB#RadioButton_read_on_connect$C=false\r\n"
    "RAB#RadioButton_send_on_connect$C=true\r\n"
    "RAB#RadioButton_no_action$C=false\r\n"
    "CKB#CheckBox_address_increment$C=true\r\n"
    "CKB#CheckBox_alarm_add_10m$C=false\r\n"
    "CKB#CheckBox_alarm_add_20m$C=true\r\n"
    "CKB#CheckBox_ar_mode$C=true\r\n"
    "CKB#CheckBox_autocompensation$C=true\r\n"
    "CKB#CheckBox_blink$C=true\r\n"
    "CKB#CheckBox_con$C=false\r\n"
    "CKB#CheckBox_const_add_10m$C=true\r\n"
    "CKB#CheckBox_const_add_20m$C=false\r\n"
    "CKB#CheckBox_const_current$C=false\r\n"
    "CKB#CheckBox_diff_alarm$C=true\r\n"
    "CKB#CheckBox_dust$C=true\r\n"
    "CKB#CheckBox_iso_active$C=false\r\n"
    "CKB#CheckBox_keep_scan$C=true\r\n"
    "CKB#CheckBox_malfunction$C=true\r\n"
    "CKB#CheckBox_optic$C=true\r\n"
    "CKB#CheckBox_overwrite$C=false\r\n"
    "CKB#CheckBox_relay$C=true\r\n"
    "CKB#CheckBox_ROP$C=false\r\n"
    "CKB#CheckBox_save_events$C=true\r\n"
    "CKB#CheckBox_show_low_voltage$C=false\r\n"
    "CKB#CheckBox_thermic$C=true\r\n"
    "CKB#CheckBox_auto_cmpl$C=false\r\n"
    "CKB#CheckBox_aux_adr_WEL$C=false\r\n"
    "CKB#CheckBox_main_adr_WEL$C=true\r\n"
    "CKB#CheckBox_wz_lw$C=false\r\n"
    "CKB#CheckBox_lpm$C=false\r\n"
    "CKB#CheckBox_disable_static_temp$C=false\r\n"
    "CKB#CheckBox_disable_dynamic_temp$C=true\r\n"
    "CKB#CheckBox_inhibit_static_temp$C=true\r\n"
    "CKB#CheckBox_inhibit_dynamic_temp$C=false\r\n"
    "CKB#CheckBox_W_always_ON$C=false\r\n"
    "CMB#ComboBox_address_1$I=12\r\n"
    "CMB#ComboBox_address_2$I=13\r\n"
    "CMB#ComboBox_smoke_profile$I=2\r\n"
    "CMB#ComboBox_mode$I=1\r\n"
    "CMB#ComboBox_PWM$I=0\r\n"
    "SPE#CSpinEdit_CL$V=5\r\n"
    "SPE#CSpinEdit_hc$V=20\r\n"
    "SPE#CSpinEdit_rop_alm$V=60\r\n"
    "SPE#CSpinEdit_rop_ans$V=15\r\n"
    "SPE#CSpinEdit_st$V=300\r\n";

TEST(CfgFile, HandWrittenFileLoadsIntoTheExpectedRecord)
{
    Editor_model m;
    const auto result = read_cfg_text(m, hand_written);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.applied, 51);
    EXPECT_EQ(result.skipped, 0);

    const auto c = encode_config(m);
    EXPECT_EQ(c.F3, 0x5E3F);
    // const +10 mA listed after the alarm +10 mA: the constant current wins.
    EXPECT_EQ(c.F4, 0x134B);
    EXPECT_EQ(c.F5, 0x0006);
    EXPECT_EQ(c.A1, 12);
    EXPECT_EQ(c.A2, 13);
    EXPECT_EQ(c.ANS, 15);
    EXPECT_EQ(c.ALM, 60);
    EXPECT_EQ(c.SP, 150);
    EXPECT_EQ(c.HC, 20);
    EXPECT_EQ(c.ST, 300);
    EXPECT_EQ(m.cmpl_setting(), 5);
    EXPECT_TRUE(m.checked("RadioButton_send_on_connect"));
    EXPECT_TRUE(m.checked("CheckBox_address_increment"));
    // Disabled because the constant +10 mA is ticked, the same interlock the F4 check above relies
    // on.
    EXPECT_FALSE(m.enabled("CheckBox_alarm_add_10m"));
    // Written back, it is the same text byte for byte.
    EXPECT_EQ(write_cfg_text(m), hand_written);
}

TEST(CfgFile, WritesFiftyOneLinesInTheFixedOrder)
{
    Editor_model m;
    const std::string text = write_cfg_text(m);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits on CR LF pairs only; start lands on text.size() only when the text ends with one.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()); // the last line is ended too
    ASSERT_EQ(lines.size(), 51u);
    // With 51 pairs found, exactly 51 of each byte leaves no CR or LF outside a pair.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 51); // no bare LF, no bare CR
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 51);
    // Indexes follow the hand-written order: 0 to 8 radio buttons, 9 to 40 check boxes, 41 to 45
    // combo boxes, 46 to 50 spin edits; the values are a new model's defaults.
    EXPECT_EQ(lines.front(), "RAB#RadioButton_lock$C=true");
    EXPECT_EQ(lines[8], "RAB#RadioButton_no_action$C=false");
    EXPECT_EQ(lines[9], "CKB#CheckBox_address_increment$C=false");
    EXPECT_EQ(lines[31], "CKB#CheckBox_auto_cmpl$C=true");
    EXPECT_EQ(lines[41], "CMB#ComboBox_address_1$I=0");
    EXPECT_EQ(lines[46], "SPE#CSpinEdit_CL$V=2");
    EXPECT_EQ(lines.back(), "SPE#CSpinEdit_st$V=1");
    for (unsigned char ch : text)
        EXPECT_LT(ch, 0x80);

    // No selection is written as the signed index -1.
    m.set_item_index("ComboBox_address_2", -1);
    EXPECT_NE(write_cfg_text(m).find("CMB#ComboBox_address_2$I=-1\r\n"), std::string::npos);
}

// Builds a state through the setters (so it obeys the interlocks), saves it, loads it
// into a model left in a different state, and compares all 51 controls.
struct Round_trip_case {
    const char* label;
    // Puts the saved model into its state through the setters.
    std::function<void(Editor_model&)> build;
};

class CfgRoundTrip : public ::testing::TestWithParam<Round_trip_case> {};

TEST_P(CfgRoundTrip, SavingAndLoadingReproducesEveryControl)
{
    Editor_model saved;
    GetParam().build(saved);
    Editor_model loaded;
    // A start far from most states: everything ticked, then the last lines of the file decide.
    for (auto name : cfg_format::written_names())
        loaded.set_checked(name, true);
    // The address combo starts at an index none of the saved states use, so a load that left it
    // alone would show.
    loaded.set_item_index("ComboBox_address_1", 77);

    const auto result = read_cfg_text(loaded, write_cfg_text(saved));
    // Every line of the written file applies, whatever state wrote it.
    EXPECT_EQ(result.applied, 51);
    EXPECT_EQ(file_controls(loaded), file_controls(saved));
    // The encoded register records must match as well as the controls.
    EXPECT_EQ(encode_config(loaded), encode_config(saved));
}

// Sets only check boxes, in written order and through the setters, so interlocks between boxes
// decide which stay ticked.
void tick_all(Editor_model& m, bool value)
{
    for (auto name : cfg_format::written_names())
        if (m.info(name)->kind == Control_kind::check_box)
            m.set_checked(name, value);
}

INSTANTIATE_TEST_SUITE_P(
    States, CfgRoundTrip,
    ::testing::Values(
        Round_trip_case{"defaults", [](Editor_model&) {}},
        Round_trip_case{"all_ticked",
                        [](Editor_model& m) {
                            tick_all(m, true);
                            m.set_checked("RadioButton_reset", true);
                            m.set_checked("RadioButton_NC", true);
                            m.set_checked("RadioButton_WZ_NC", true);
                            m.set_checked("RadioButton_no_action", true);
                        }},
        Round_trip_case{"all_unticked", [](Editor_model& m) { tick_all(m, false); }},
        Round_trip_case{"alarm_currents_with_load",
                        [](Editor_model& m) {
                            m.set_item_index("ComboBox_PWM", 4);
                            m.set_checked("CheckBox_alarm_add_20m", true);
                            m.set_item_index("ComboBox_mode", 2);
                            m.set_item_index("ComboBox_smoke_profile", 6);
                            m.set_checked("CheckBox_auto_cmpl", false);
                            m.set_value("CSpinEdit_CL", 31);
                        }},
        Round_trip_case{"no_selections_and_range_ends",
                        [](Editor_model& m) {
                            // No-selection indexes and values at or past the ends of ranges, saved
                            // as the setters leave them.
                            m.set_item_index("ComboBox_address_1", -1);
                            m.set_item_index("ComboBox_address_2", 99);
                            m.set_item_index("ComboBox_smoke_profile", -1);
                            m.set_item_index("ComboBox_mode", -1);
                            m.set_checked("RadioButton_lock", false);
                            m.set_checked("RadioButton_read_on_connect", false);
                            m.set_value("CSpinEdit_st", 65535);
                            m.set_value("CSpinEdit_hc", 250);
                            m.set_value("CSpinEdit_rop_ans", 1);
                            m.set_value("CSpinEdit_rop_alm", 1000);
                        }},
        Round_trip_case{"random_clicks",
                        [](Editor_model& m) {
                            // A fixed seed makes the 400 clicks the same on every run.
                            std::mt19937 random(7);
                            const auto& names = cfg_format::written_names();
                            for (int i = 0; i < 400; ++i) {
                                const auto name = names[random() % names.size()];
                                const auto* c = m.info(name);
                                if (c->kind == Control_kind::combo_box)
                                    m.set_item_index(name, int(random() % c->items.size()));
                                else if (c->kind == Control_kind::spin_edit)
                                    m.set_value(name, long(random() % 70000));
                                else
                                    m.set_checked(name, random() % 2);
                            }
                            // A load without the +10 mA alarm current does not survive a reload (see below).
                            if (!m.checked("CheckBox_alarm_add_10m"))
                                m.set_item_index("ComboBox_PWM", 0);
                        }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CfgFile, AlarmCurrentUntickedUnderALoadComesBackTicked)
{
    // The load line comes after the check box line and its rule ticks the current.
    Editor_model saved;
    saved.set_item_index("ComboBox_PWM", 3);
    saved.set_checked("CheckBox_alarm_add_10m", false);
    Editor_model loaded;
    read_cfg_text(loaded, write_cfg_text(saved));
    // The load comes back unchanged; only the current's tick differs from the saved model.
    EXPECT_EQ(loaded.item_index("ComboBox_PWM"), 3);
    EXPECT_TRUE(loaded.checked("CheckBox_alarm_add_10m"));
}

// One line applied to a default model, and what it should leave.
struct Line_case {
    const char* label;
    std::string line;
    // Whether apply_cfg_line reports the line as used.
    bool applied;
    // The control read afterwards through observed.
    const char* control;
    long expected; // checked as 0/1, item index or value
};

long observed(const Editor_model& m, const char* name)
{
    // Folds each kind into one number: ticks as 0 or 1, combos as item index, spins as value; a
    // kind not listed gives 0.
    switch (m.info(name)->kind) {
    case Control_kind::check_box:
    case Control_kind::radio_button: return m.checked(name);
    case Control_kind::combo_box: return m.item_index(name);
    case Control_kind::spin_edit: return m.value(name);
    }
    return 0;
}

class CfgLine : public ::testing::TestWithParam<Line_case> {};

TEST_P(CfgLine, AppliesOrSkips)
{
    // Names outside the 51 written ones still apply, as the CheckBox_ignore_crc case shows.
    const auto& p = GetParam();
    Editor_model m;
    m.set_checked("CheckBox_blink", true); // so a clearing line shows
    // Mode 2 and hc 100 differ from what the cases set, so both a change and a refused line show.
    m.set_item_index("ComboBox_mode", 2);
    m.set_value("CSpinEdit_hc", 100);
    EXPECT_EQ(apply_cfg_line(m, p.line), p.applied);
    EXPECT_EQ(observed(m, p.control), p.expected);
}

// Rules the cases pin: a box ticks only on exactly "true", any other value clears it, and the kind
// letter after $ is ignored; combos take a decimal with at most one sign, unparsable text gives 0
// and an index past the items gives -1; spin text that does not parse gives 0 before the range
// applies, so rop_ans becomes 1 and st 1, while INT_MAX clamps st to 65535. A known name under the
// wrong type code, another case, a blank or a NUL is refused; with the 19-character prefix, 1000
// characters apply and 1002 do not.
INSTANTIATE_TEST_SUITE_P(
    Lines, CfgLine,
    ::testing::Values(
        Line_case{"tick", "CKB#CheckBox_dust$C=true", true, "CheckBox_dust", 1},
        Line_case{"upper_case_true_clears", "CKB#CheckBox_blink$C=TRUE", true, "CheckBox_blink", 0},
        Line_case{"any_other_value_clears", "CKB#CheckBox_blink$C=1", true, "CheckBox_blink", 0},
        Line_case{"empty_value_clears", "CKB#CheckBox_blink$C=", true, "CheckBox_blink", 0},
        Line_case{"kind_letter_not_checked", "CKB#CheckBox_blink$X=false", true, "CheckBox_blink", 0},
        Line_case{"true_with_blank_clears", "CKB#CheckBox_blink$C=true ", true, "CheckBox_blink", 0},
        Line_case{"value_after_first_equals", "CKB#CheckBox_blink$C==true", true, "CheckBox_blink", 0},
        Line_case{"combo_not_a_number", "CMB#ComboBox_mode$I=x", true, "ComboBox_mode", 0},
        Line_case{"combo_hex_is_not_decimal", "CMB#ComboBox_mode$I=0x10", true, "ComboBox_mode", 0},
        Line_case{"combo_minus_alone", "CMB#ComboBox_mode$I=-", true, "ComboBox_mode", 0},
        Line_case{"combo_too_big", "CMB#ComboBox_mode$I=99999999999999999999", true, "ComboBox_mode", 0},
        Line_case{"combo_no_selection", "CMB#ComboBox_mode$I=-1", true, "ComboBox_mode", -1},
        Line_case{"combo_past_items", "CMB#ComboBox_mode$I=3", true, "ComboBox_mode", -1},
        Line_case{"combo_plus_sign", "CMB#ComboBox_mode$I=+1", true, "ComboBox_mode", 1},
        Line_case{"combo_plus_minus", "CMB#ComboBox_mode$I=+-1", true, "ComboBox_mode", 0},
        Line_case{"spin_not_a_number_is_zero_then_range", "SPE#CSpinEdit_rop_ans$V=abc", true, "CSpinEdit_rop_ans", 1},
        Line_case{"spin_too_big_is_zero", "SPE#CSpinEdit_st$V=99999999999999999999", true, "CSpinEdit_st", 1},
        Line_case{"spin_int_max", "SPE#CSpinEdit_st$V=2147483647", true, "CSpinEdit_st", 65535},
        Line_case{"spin_negative", "SPE#CSpinEdit_hc$V=-2147483648", true, "CSpinEdit_hc", 0},
        Line_case{"spin_trailing_junk", "SPE#CSpinEdit_hc$V=12a", true, "CSpinEdit_hc", 0},
        Line_case{"working_option", "RAB#RadioButton_no_action$C=true", true, "RadioButton_no_action", 1},
        Line_case{"other_main_window_control", "CKB#CheckBox_ignore_crc$C=true", true, "CheckBox_ignore_crc", 1},
        Line_case{"check_box_under_spin_type", "SPE#CheckBox_blink$V=0", false, "CheckBox_blink", 1},
        Line_case{"radio_under_check_box_type", "CKB#RadioButton_NC$C=true", false, "RadioButton_NC", 0},
        Line_case{"unknown_name", "CKB#CheckBox_blinky$C=false", false, "CheckBox_blink", 1},
        Line_case{"name_case_differs", "CKB#checkbox_blink$C=false", false, "CheckBox_blink", 1},
        Line_case{"unknown_type", "CHK#CheckBox_blink$C=false", false, "CheckBox_blink", 1},
        Line_case{"type_case_differs", "ckb#CheckBox_blink$C=false", false, "CheckBox_blink", 1},
        Line_case{"no_hash", "CKBCheckBox_blink$C=false", false, "CheckBox_blink", 1},
        Line_case{"no_dollar", "CKB#CheckBox_blink=false", false, "CheckBox_blink", 1},
        Line_case{"no_equals", "SPE#CSpinEdit_hc$V", false, "CSpinEdit_hc", 100},
        Line_case{"blank_in_name", "CKB# CheckBox_blink$C=false", false, "CheckBox_blink", 1},
        Line_case{"nul_in_name", std::string("CKB#CheckBox_blink\0$C=false", 27), false, "CheckBox_blink", 1},
        Line_case{"long_line", "SPE#CSpinEdit_hc$V=" + std::string(982, '0') + "7", false, "CSpinEdit_hc", 100},
        Line_case{"longest_line", "SPE#CSpinEdit_hc$V=" + std::string(980, '0') + "7", true, "CSpinEdit_hc", 7}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CfgFile, InterlocksFollowTheFileOrder)
{
    Editor_model m;
    // Alarm first, then constant: the later constant +10 mA tick wins, unticking and disabling the
    // alarm current.
    read_cfg_text(m, "CKB#CheckBox_alarm_add_10m$C=true\r\nCKB#CheckBox_const_add_10m$C=true\r\n");
    EXPECT_TRUE(m.checked("CheckBox_const_add_10m"));
    EXPECT_FALSE(m.checked("CheckBox_alarm_add_10m"));
    EXPECT_FALSE(m.enabled("CheckBox_alarm_add_10m"));

    // The same model read again: only this line changes, and unticking CheckBox_auto_cmpl enables
    // CSpinEdit_CL.
    read_cfg_text(m, "CKB#CheckBox_auto_cmpl$C=false\r\n");
    EXPECT_TRUE(m.enabled("CSpinEdit_CL"));
}

TEST(CfgFile, PartialFileChangesOnlyItsControls)
{
    Editor_model m;
    const auto before = file_controls(m);
    const auto result = read_cfg_text(m, "CMB#ComboBox_smoke_profile$I=2\r\nSPE#CSpinEdit_hc$V=9\r\n");
    EXPECT_EQ(result.applied, 2);
    auto after = file_controls(m);
    EXPECT_EQ(after["ComboBox_smoke_profile"].item_index, 2);
    EXPECT_EQ(after["CSpinEdit_hc"].value, 9);
    // The two changed controls are put back, so everything else must equal the start.
    after["ComboBox_smoke_profile"] = before.at("ComboBox_smoke_profile");
    after["CSpinEdit_hc"] = before.at("CSpinEdit_hc");
    EXPECT_EQ(after, before);
}

struct Text_case {
    const char* label;
    std::string text;
    int applied;
    int skipped;
};

class CfgText : public ::testing::TestWithParam<Text_case> {};

TEST_P(CfgText, BadInputIsSkippedAndGoodLinesStillApply)
{
    const auto& p = GetParam();
    Editor_model m;
    const auto result = read_cfg_text(m, p.text);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.applied, p.applied);
    EXPECT_EQ(result.skipped, p.skipped);
    if (p.applied > 0) { // every case that applies something sets these two
        EXPECT_TRUE(m.checked("CheckBox_blink"));
    }
    if (p.applied > 1) {
        EXPECT_EQ(m.value("CSpinEdit_hc"), 42);
    }
}

// Two lines shared by the text cases: blink ticked and hc 42.
const std::string blink = "CKB#CheckBox_blink$C=true";
const std::string hc = "SPE#CSpinEdit_hc$V=42";

// Blank lines of any ending are neither applied nor skipped, so empty and only_line_ends count 0
// and 0. Each non-empty line that fails counts once as skipped: four in junk_between, one for the
// NUL or binary bytes, one for the 1 MiB line and one for the 3 MiB tail with no line end. The
// explicit lengths keep the NUL bytes in the strings.
INSTANTIATE_TEST_SUITE_P(
    Texts, CfgText,
    ::testing::Values(
        Text_case{"empty", "", 0, 0}, Text_case{"only_line_ends", "\r\n\n\r\r\n", 0, 0},
        Text_case{"lf_only", blink + "\n" + hc + "\n", 2, 0}, Text_case{"cr_only", blink + "\r" + hc + "\r", 2, 0},
        Text_case{"no_final_line_end", blink + "\r\n" + hc, 2, 0},
        Text_case{"mixed_ends", blink + "\n\r\r\n" + hc + "\r", 2, 0},
        Text_case{"junk_between", blink + "\r\n#$=\r\n$\r\n=\r\nCKB\r\n" + hc + "\r\n", 2, 4},
        Text_case{"nul_bytes", blink + "\r\n" + std::string("\0\0\0CKB#\0\r\n", 10) + hc, 2, 1},
        Text_case{"binary", blink + "\r\n" + std::string("\xff\xfe\x80\x01\x02#$=\x7f\xc3\x28", 11) + "\n" + hc, 2, 1},
        Text_case{"huge_line_between", blink + "\r\nCKB#" + std::string(1 << 20, 'x') + "\r\n" + hc, 2, 1},
        Text_case{"huge_line_without_end", blink + "\r\n" + hc + "\r\n" + std::string(3 << 20, '9'), 2, 1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CfgFile, StreamReadingMatchesTextReadingAcrossChunkBorders)
{
    // Lines cut by the 4096-byte read chunks, CR LF split between chunks.
    std::string text(4095, '\n');
    text += "\r\n" + blink + "\r\n" + std::string(8000, 'y') + "\r\n" + hc;
    Editor_model from_text, from_stream;
    const auto a = read_cfg_text(from_text, text);
    std::istringstream in(text);
    const auto b = read_cfg_stream(from_stream, in);
    EXPECT_TRUE(b.ok);
    EXPECT_EQ(a.applied, 2);
    EXPECT_EQ(b.applied, a.applied);
    EXPECT_EQ(b.skipped, a.skipped);
    EXPECT_EQ(file_controls(from_stream), file_controls(from_text));
}

TEST(CfgFile, ListenersHearTheLoadOnceAtTheEnd)
{
    Editor_model m;
    int told = 0;
    bool saw_final_state = true;
    m.subscribe([&](const std::string&) {
        ++told;
        saw_final_state = saw_final_state && m.value("CSpinEdit_hc") == 42;
    });
    // hc goes 42, 41, 42 within the text, yet every call sees 42, so no listener is told mid-load;
    // two calls come for a text that changes two controls.
    read_cfg_text(m, blink + "\n" + hc + "\n" + "SPE#CSpinEdit_hc$V=41\n" + hc);
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(saw_final_state);
}

class CfgFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Seed and test name keep each test's folder apart; removal ignores errors so teardown
        // never throws.
        dir_ = fs::temp_directory_path() /
               ("kw_cfg_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string read_bytes(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path dir_;
};

TEST_F(CfgFileOnDisk, SaveReplacesTheFileAndLoadReadsItBack)
{
    const auto path = dir_ / "detektor.cfg";
    {
        std::ofstream old(path, std::ios::binary);
        old << std::string(10000, 'z'); // longer than what replaces it
    }
    Editor_model saved;
    saved.set_checked("CheckBox_con", true);
    saved.set_item_index("ComboBox_address_1", 42);
    ASSERT_TRUE(save_cfg_file(saved, path));
    // Equal bytes show the longer old file was replaced, with none of its tail left behind.
    EXPECT_EQ(read_bytes(path), write_cfg_text(saved));

    Editor_model loaded;
    const auto result = load_cfg_file(loaded, path);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.applied, 51);
    EXPECT_EQ(file_controls(loaded), file_controls(saved));
}

// A disk that fills part way through the save: the old file is still the one that
// loads, whole, instead of its first lines.
class Disk_full_after final : public File_system_calls {
public:
    explicit Disk_full_after(std::size_t bytes) : budget_(bytes) {}
    // Passes writes through until budget_ bytes are used, shortening the one that crosses it;
    // after that every write fails with ENOSPC.
    long write(int fd, const void* data, std::size_t size) override
    {
        if (budget_ == 0) {
            errno = ENOSPC;
            return -1;
        }
        const std::size_t n = std::min(size, budget_);
        budget_ -= n;
        return File_system_calls::write(fd, data, n);
    }

private:
    std::size_t budget_;
};

TEST_F(CfgFileOnDisk, ASaveOnAFullDiskKeepsTheOldFileByteForByte)
{
    const auto path = dir_ / "detektor.cfg";
    Editor_model old_settings;
    old_settings.set_value("CSpinEdit_hc", 7);
    ASSERT_TRUE(save_cfg_file(old_settings, path));
    const std::string old_bytes = read_bytes(path);

    Editor_model changed;
    changed.set_value("CSpinEdit_hc", 42);
    const std::string text = write_cfg_text(changed);
    // The offset just past the 32nd CR LF, so the disk fills after exactly 32 whole lines.
    const std::size_t first_32_lines = [&] {
        std::size_t at = 0;
        for (int line = 0; line < 32; ++line)
            at = text.find("\r\n", at) + 2;
        return at;
    }();
    Disk_full_after disk(first_32_lines);
    std::string error;
    EXPECT_FALSE(save_cfg_file(changed, path, error, disk));
    // The system's text for ENOSPC, as the save reports it.
    EXPECT_EQ(error, "No space left on device");
    EXPECT_EQ(read_bytes(path), old_bytes);
    // Only the settings file is in the folder: the failed save leaves no other file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(CfgFileOnDisk, FailuresAreReportedNotThrown)
{
    Editor_model m;
    m.set_value("CSpinEdit_hc", 9);
    // A missing file, a folder and an empty path all fail without throwing and leave hc at 9.
    EXPECT_FALSE(load_cfg_file(m, dir_ / "missing.cfg").ok);
    EXPECT_FALSE(load_cfg_file(m, dir_).ok); // a folder
    EXPECT_FALSE(load_cfg_file(m, "").ok);
    EXPECT_EQ(m.value("CSpinEdit_hc"), 9);

    std::string error;
    EXPECT_FALSE(save_cfg_file(m, dir_ / "no" / "such" / "folder.cfg", error));
    // The error text is the system's message for a missing folder.
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(save_cfg_file(m, dir_));
    EXPECT_FALSE(save_cfg_file(m, ""));
}

// What cannot be a settings file is refused at once, before a line is applied: a
// device or a FIFO would otherwise be read for ever (or block the open).
TEST_F(CfgFileOnDisk, RefusesWhatCannotBeASettingsFileAtOnce)
{
    const std::string line = hc + "\r\n";
    auto sized = [&](const char* name, std::uintmax_t size) {
        const auto path = dir_ / name;
        std::ofstream out(path, std::ios::binary);
        // Real lines up to the limit, so only the size can refuse it.
        const std::uintmax_t lines_end = std::min(size, max_cfg_file_bytes);
        for (std::uintmax_t written = 0; written + line.size() <= lines_end; written += line.size())
            out << line;
        out.close();
        fs::resize_file(path, size); // pads the last bytes, or leaves a hole
        return path;
    };
    struct Case {
        const char* title;
        std::function<fs::path()> make;
        Cfg_file_problem problem;
    };
    // Each case must be refused before a line applies; the sparse one is 4 GiB (1 << 32) made by
    // resize_file without writing its bytes.
    const Case cases[] = {
        {"missing", [&] { return dir_ / "missing.cfg"; }, Cfg_file_problem::cannot_open},
        {"folder", [&] { return dir_; }, Cfg_file_problem::not_a_file},
        {"endless device", [] { return fs::path("/dev/zero"); }, Cfg_file_problem::not_a_file},
        {"fifo without a writer",
         [&] {
             const auto path = dir_ / "pipe.cfg";
             EXPECT_TRUE(test::make_fifo(path));
             return path;
         },
         Cfg_file_problem::not_a_file},
        {"link to a device",
         [&] {
             const auto path = dir_ / "link.cfg";
             fs::create_symlink("/dev/zero", path);
             return path;
         },
         Cfg_file_problem::not_a_file},
        {"one byte over the limit", [&] { return sized("big.cfg", max_cfg_file_bytes + 1); },
         Cfg_file_problem::too_large},
        {"sparse and huge", [&] { return sized("huge.cfg", std::uintmax_t(1) << 32); },
         Cfg_file_problem::too_large},
    };
    for (const Case& c : cases) {
        const std::string title = c.title;
        // Devices, FIFOs and links to /dev/zero are made only on POSIX systems, so those cases are
        // skipped elsewhere.
        if (!test::posix_system && (title == "endless device" || title == "fifo without a writer" ||
                                   title == "link to a device"))
            continue;
        Editor_model m;
        m.set_value("CSpinEdit_hc", 9);
        const auto result = load_cfg_file(m, c.make());
        EXPECT_FALSE(result.ok) << c.title;
        EXPECT_EQ(result.problem, c.problem) << c.title;
        // Nothing applied and hc still at 9 show the refusal came before any line was read.
        EXPECT_EQ(result.applied, 0) << c.title;
        EXPECT_EQ(m.value("CSpinEdit_hc"), 9) << c.title;
    }

    // At the limit a file is still read.
    Editor_model m;
    // Exactly max_cfg_file_bytes of whole hc lines plus any zero padding, so hc reads 42.
    const auto result = load_cfg_file(m, sized("limit.cfg", max_cfg_file_bytes));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.problem, Cfg_file_problem::none);
    EXPECT_EQ(m.value("CSpinEdit_hc"), 42);
}

TEST_F(CfgFileOnDisk, LoadsFilesWithOtherLineEnds)
{
    const auto path = dir_ / "lf.cfg";
    {
        std::ofstream out(path, std::ios::binary);
        // An LF, a CR and no final ending in one file; all three lines apply.
        out << blink << "\n" << hc << "\r" << "CMB#ComboBox_mode$I=2";
    }
    Editor_model m;
    const auto result = load_cfg_file(m, path);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.applied, 3);
    EXPECT_EQ(m.item_index("ComboBox_mode"), 2);
}

} // namespace
} // namespace kw
