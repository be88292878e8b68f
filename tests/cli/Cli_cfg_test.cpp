// cfg decode: the record a .cfg file encodes, with the editor's rules, no device.
#include "Kestrel_process.hpp"

#include <gtest/gtest.h>

namespace kw::test {
namespace {

using Json = nlohmann::ordered_json;

// Single-bit masks for the F3 and F4 bits the cases isolate, with mode A and mode W as bits 11 and
// 12 of F4.
constexpr int F3_blink = 1 << 0;
constexpr int F4_const_add_10m = 1 << 3;
constexpr int F4_alarm_add_10m = 1 << 5;
constexpr int F4_mode_A = 1 << 11;
constexpr int F4_mode_W = 1 << 12;

class Cli_cfg : public ::testing::Test {
protected:
    Temp_folder folder;
    // Writes the text to a temporary .cfg file, decodes it in a simulated run with JSON output and
    // returns the parsed answer. A nonzero exit is reported, but parsing is still attempted.
    Json decode(const std::string& text)
    {
        const Kestrel_run run = run_kestrel({"--simulate", "--virtual-time", "--json", "cfg", "decode", folder.write("t.cfg", text)});
        EXPECT_EQ(run.status, 0) << run.err;
        return run.json();
    }
};

TEST_F(Cli_cfg, lines_are_applied_in_file_order_with_the_editor_rules)
{
    // field names a config word, mask keeps the bits under test and expected is their value. For
    // example, an unparsable mode leaves F4 at mode A, and address 150 gives A1 0.
    struct Case {
        const char* title;
        std::string text;
        const char* field;
        int mask;
        int expected;
    } cases[] = {
        {"check box true", "CKB#CheckBox_blink$C=true\r\n", "F3", F3_blink, F3_blink},
        {"only lower-case true", "CKB#CheckBox_blink$C=TRUE\r\n", "F3", F3_blink, 0},
        {"profile 2", "CMB#ComboBox_smoke_profile$I=2\r\n", "SP", 0xFFFF, 150},
        {"mode W", "CMB#ComboBox_mode$I=1\r\n", "F4", F4_mode_A | F4_mode_W, F4_mode_W},
        {"mode not a number", "CMB#ComboBox_mode$I=x\r\n", "F4", F4_mode_A | F4_mode_W, F4_mode_A},
        {"spin clamped", "SPE#CSpinEdit_hc$V=999\n", "HC", 0xFFFF, 250},
        {"wrong type ignored", "SPE#CheckBox_blink$V=1\nSPE#CSpinEdit_st$V=7\n", "F3", F3_blink, 0},
        // The constant current ticked after the alarm current unticks the alarm current.
        {"interlock by order", "CKB#CheckBox_alarm_add_10m$C=true\nCKB#CheckBox_const_add_10m$C=true\n", "F4",
         F4_alarm_add_10m | F4_const_add_10m, F4_const_add_10m},
        {"address beyond the items", "CMB#ComboBox_address_1$I=150\n", "A1", 0xFF, 0},
    };
    for (const auto& c : cases) {
        const Json doc = decode(c.text);
        EXPECT_EQ(doc["config"][c.field].get<int>() & c.mask, c.expected) << c.title;
        // The config record always has ten words, however few settings the file names.
        EXPECT_EQ(doc["config"].size(), 10u) << c.title;
    }
}

// A name outside every ANSI code page reaches the file whole (wmain and UTF-8 paths on Windows).
TEST_F(Cli_cfg, a_file_name_in_any_script_is_found)
{
    // A name with Polish letters and a symbol; decoding must still find the file and read HC 4.
    const std::string path = folder.write("czujka żółta ▲.cfg", "SPE#CSpinEdit_hc$V=4\r\n");
    const Kestrel_run run = run_kestrel({"--simulate", "--virtual-time", "--json", "cfg", "decode", path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.json()["config"]["HC"], 4);
}

TEST_F(Cli_cfg, settings_show_the_controls_by_component_name)
{
    const Json doc = decode("CKB#CheckBox_const_add_10m$C=true\nCMB#ComboBox_PWM$I=3\n");
    EXPECT_EQ(doc["settings"]["CheckBox_const_add_10m"], false); // the PWM choice ticked the alarm current
    EXPECT_EQ(doc["settings"]["CheckBox_alarm_add_10m"], true);
    EXPECT_EQ(doc["settings"]["ComboBox_PWM"], 3);
    // The PWM choice sits in F5 bits 5 to 7: index 3 is 3 << 5 = 0x60.
    EXPECT_EQ(doc["config"]["F5"].get<int>() >> 5 & 7, 3);

    // The text-mode run decodes t.cfg, the file written by the JSON decode above in the same
    // folder.
    const Kestrel_run text = run_kestrel({"--simulate", "--virtual-time", "cfg", "decode", folder.path("t.cfg")});
    EXPECT_NE(text.out.find("Procent obciążenia: 40% (~4mA)"), std::string::npos) << text.out;
}

} // namespace
} // namespace kw::test
