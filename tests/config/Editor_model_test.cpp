/*
 * Tests Editor_model, the in-memory state of the editor's controls, and the static control table
 * returned by editor_controls. Setters look a control up by name and kind and return false without
 * changing anything on a mismatch. After each change the model applies its rules: spin clamping,
 * combo range, radio groups, current interlocks and auto compensation. Only then does it tell
 * subscribers, once per changed control, while a Batch holds these calls back until it goes out of
 * scope. Values move between the advanced, configuration and address pages only on explicit copy
 * calls.
 */
#include "config/Editor_model.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace kw {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Checks the table's invariants: names are unique, each combo has items and a default index below
// its item count, and each spin starts inside its range.
TEST(EditorControls, NamesAreUniqueAndCombosHaveTheirItems)
{
    std::set<std::string> names;
    for (const auto& c : editor_controls()) {
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        if (c.kind == Control_kind::combo_box) {
            EXPECT_FALSE(c.items.empty()) << c.name;
            EXPECT_LT(c.item_index, int(c.items.size())) << c.name;
        }
        if (c.kind == Control_kind::spin_edit) {
            EXPECT_LE(c.minimum, c.value) << c.name;
            EXPECT_LE(c.value, c.maximum) << c.name;
        }
    }
    // Item 8 of ComboBox_PWM is the full-load entry, and ComboBox_comm_adr has an item at index
    // 100, past the 100 entries of the address combos.
    EXPECT_EQ(find_editor_control("ComboBox_PWM")->items.at(8), "100% (~10mA)");
    EXPECT_EQ(find_editor_control("ComboBox_comm_adr")->items.at(100), "Adres uniwersalny");
    EXPECT_EQ(find_editor_control("ComboBox_address_1")->items.size(), 100u);
    EXPECT_EQ(find_editor_control("ComboBox_smoke_profile")->items.at(4), "Profil 4 (przsypieszone wykrywanie)");
    EXPECT_EQ(find_editor_control("checkbox_blink"), nullptr); // names are case-sensitive
}

TEST(EditorModel, StartUpState)
{
    Editor_model m;
    // Auto compensation starts ticked, so CSpinEdit_CL is disabled and cmpl_setting reports -1.
    EXPECT_EQ(m.value("CSpinEdit_rop_ans"), 10);
    EXPECT_EQ(m.value("CSpinEdit_rop_alm"), 50);
    EXPECT_EQ(m.value("CSpinEdit_CL"), 2);
    EXPECT_TRUE(m.checked("CheckBox_auto_cmpl"));
    EXPECT_FALSE(m.enabled("CSpinEdit_CL"));
    EXPECT_EQ(m.cmpl_setting(), -1);
    for (const char* name : {"RadioButton_lock", "RadioButton_NO", "RadioButton_WZ_NO", "RadioButton_read_on_connect"})
        EXPECT_TRUE(m.checked(name)) << name;
    for (const char* name : {"RadioButton_reset", "RadioButton_NC", "RadioButton_WZ_NC", "RadioButton_send_on_connect",
                             "RadioButton_no_action", "CheckBox_blink", "CheckBox_alarm_add_10m"})
        EXPECT_FALSE(m.checked(name)) << name;
    EXPECT_EQ(m.item_index("ComboBox_mode"), 0);
    EXPECT_EQ(m.item_index("ComboBox_PWM"), 0);
    // The exchange combo starts at item 100, which exchange_address reports as 255.
    EXPECT_EQ(m.item_index("ComboBox_comm_adr"), 100);
    EXPECT_EQ(m.exchange_address(), 255);
    // Configuration-page controls start disabled, while their advanced-page counterparts start
    // enabled.
    EXPECT_FALSE(m.enabled("CheckBox_optic2"));
    EXPECT_FALSE(m.enabled("ComboBox_address_1_2"));
    EXPECT_TRUE(m.enabled("CheckBox_optic"));
    EXPECT_EQ(m.text(Editor_model::edit_code2), "0x0000");
    EXPECT_EQ(m.text(Editor_model::edit_code3), "0x0000");
}

TEST(EditorModel, UnknownNamesAndWrongKindsChangeNothing)
{
    // Unknown names and controls of another kind make every setter return false. The getters then
    // give false or -1, and ComboBox_mode keeps its start-up item 0.
    Editor_model m;
    EXPECT_FALSE(m.set_checked("CheckBox_nonexistent", true));
    EXPECT_FALSE(m.set_checked("ComboBox_mode", true));
    EXPECT_FALSE(m.set_item_index("CheckBox_blink", 1));
    EXPECT_FALSE(m.set_value("ComboBox_mode", 1));
    EXPECT_FALSE(m.set_text("CheckBox_blink", "x"));
    EXPECT_FALSE(m.checked("CheckBox_nonexistent"));
    EXPECT_EQ(m.item_index("CheckBox_nonexistent"), -1);
    EXPECT_EQ(m.item_index("ComboBox_mode"), 0);
}

struct Spin_case {
    const char* name;
    long set;
    long expected;
};

class SpinRange : public ::testing::TestWithParam<Spin_case> {};

TEST_P(SpinRange, ValueOutsideGoesToTheNearestEnd)
{
    Editor_model m;
    ASSERT_TRUE(m.set_value(GetParam().name, GetParam().set));
    EXPECT_EQ(m.value(GetParam().name), GetParam().expected);
}

// Out-of-range values clamp to the nearest end: rop_ans 1..1000, hc 0..250, st 1..65535 and CL
// 1..31; rop_alm 500 is inside its range and kept.
INSTANTIATE_TEST_SUITE_P(Cases, SpinRange,
                         ::testing::Values(Spin_case{"CSpinEdit_rop_ans", 0, 1}, Spin_case{"CSpinEdit_rop_ans", 1001, 1000},
                                           Spin_case{"CSpinEdit_rop_alm", 500, 500}, Spin_case{"CSpinEdit_hc", -5, 0},
                                           Spin_case{"CSpinEdit_hc", 251, 250}, Spin_case{"CSpinEdit_st", 0, 1},
                                           Spin_case{"CSpinEdit_st", 65535, 65535}, Spin_case{"CSpinEdit_st", 70000, 65535},
                                           Spin_case{"CSpinEdit_CL", 0, 1}, Spin_case{"CSpinEdit_CL", 32, 31}));

TEST(EditorModel, ComboIndexOutsideItsItemsLeavesNoSelection)
{
    Editor_model m;
    // An index past the items, such as 100 on the 0..99 address list, or any negative index,
    // leaves item_index -1 and empty item text. Each pass first selects 5 so that the case starts
    // from a valid selection.
    for (int index : {100, 150, -1, -7}) {
        m.set_item_index("ComboBox_address_1", 5);
        m.set_item_index("ComboBox_address_1", index);
        EXPECT_EQ(m.item_index("ComboBox_address_1"), -1) << index;
        EXPECT_EQ(m.item_text("ComboBox_address_1"), "");
    }
    m.set_item_index("ComboBox_address_1", 99);
    EXPECT_EQ(m.item_text("ComboBox_address_1"), "99");
    // ComboBox_mode has only items 0..2, so index 3 clears it.
    m.set_item_index("ComboBox_mode", 3);
    EXPECT_EQ(m.item_index("ComboBox_mode"), -1);
}

TEST(EditorModel, SelectingARadioButtonClearsOnlyItsOwnGroup)
{
    // Radio groups are per page and per setting. Selecting reset clears lock but neither lock2 on
    // the configuration page nor NO in the relay group. Clearing a button leaves its group empty
    // instead of selecting another.
    Editor_model m;
    m.set_checked("RadioButton_reset", true);
    EXPECT_FALSE(m.checked("RadioButton_lock"));
    EXPECT_TRUE(m.checked("RadioButton_lock2")); // the configuration page is another group
    EXPECT_TRUE(m.checked("RadioButton_NO"));
    m.set_checked("RadioButton_no_action", true);
    EXPECT_FALSE(m.checked("RadioButton_read_on_connect"));
    EXPECT_FALSE(m.checked("RadioButton_send_on_connect"));
    // Clearing one leaves the group without a selection, as a file may.
    m.set_checked("RadioButton_no_action", false);
    EXPECT_FALSE(m.checked("RadioButton_read_on_connect"));
}

// One step of a current interlock scenario: tick or untick a control, then the
// ticked/enabled state of the four current check boxes.
struct Current_step {
    const char* name;
    bool tick;
    // const 10, const 20, alarm 10, alarm 20: ticked
    bool c10, c20, a10, a20;
    // and enabled
    bool c10_on, c20_on, a10_on, a20_on;
};

void expect_currents(const Editor_model& m, const Current_step& s)
{
    SCOPED_TRACE(std::string(s.name) + (s.tick ? " ticked" : " unticked"));
    EXPECT_EQ(m.checked("CheckBox_const_add_10m"), s.c10);
    EXPECT_EQ(m.checked("CheckBox_const_add_20m"), s.c20);
    EXPECT_EQ(m.checked("CheckBox_alarm_add_10m"), s.a10);
    EXPECT_EQ(m.checked("CheckBox_alarm_add_20m"), s.a20);
    EXPECT_EQ(m.enabled("CheckBox_const_add_10m"), s.c10_on);
    EXPECT_EQ(m.enabled("CheckBox_const_add_20m"), s.c20_on);
    EXPECT_EQ(m.enabled("CheckBox_alarm_add_10m"), s.a10_on);
    EXPECT_EQ(m.enabled("CheckBox_alarm_add_20m"), s.a20_on);
}

TEST(EditorModel, CurrentInterlocksFollowTheOrderOfChanges)
{
    // Both interlocks are symmetric: ticking a box unticks and disables the other kind of the same
    // size, and unticking it re-enables that box. The last change wins: step 3 ticks the disabled
    // alarm 10m box, which unticks and disables const 10m.
    const Current_step steps[] = {
        {"CheckBox_const_add_10m", true, 1, 0, 0, 0, 1, 1, 0, 1},
        {"CheckBox_alarm_add_20m", true, 1, 0, 0, 1, 1, 0, 0, 1},
        // Code may tick a disabled control; its own rule then wins.
        {"CheckBox_alarm_add_10m", true, 0, 0, 1, 1, 0, 0, 1, 1},
        {"CheckBox_alarm_add_10m", false, 0, 0, 0, 1, 1, 0, 1, 1},
        {"CheckBox_const_add_20m", true, 0, 1, 0, 0, 1, 1, 1, 0},
        {"CheckBox_const_add_20m", false, 0, 0, 0, 0, 1, 1, 1, 1},
    };
    Editor_model m;
    for (const auto& s : steps) {
        m.set_checked(s.name, s.tick);
        expect_currents(m, s);
    }
}

TEST(EditorModel, IsoActiveReappliesTheTwentyMilliampRule)
{
    // Ticking iso_active runs the 20m rule again, so an alarm 20m box enabled behind it is
    // disabled while const 20m stays ticked.
    Editor_model m;
    m.set_checked("CheckBox_const_add_20m", true);
    m.set_enabled("CheckBox_alarm_add_20m", true); // as if something had enabled it behind the rule
    m.set_checked("CheckBox_iso_active", true);
    EXPECT_FALSE(m.enabled("CheckBox_alarm_add_20m"));
    EXPECT_TRUE(m.checked("CheckBox_const_add_20m"));
}

TEST(EditorModel, AnyPwmLoadTicksTheAlarmCurrent)
{
    // Any PWM item above 0 ticks alarm 10m, which in turn unticks and disables const 10m; item 0
    // leaves const 10m ticked and enabled.
    for (int item = 0; item <= 8; ++item) {
        Editor_model m;
        m.set_checked("CheckBox_const_add_10m", true);
        m.set_item_index("ComboBox_PWM", item);
        EXPECT_EQ(m.checked("CheckBox_alarm_add_10m"), item != 0) << item;
        EXPECT_EQ(m.checked("CheckBox_const_add_10m"), item == 0) << item;
        EXPECT_EQ(m.enabled("CheckBox_const_add_10m"), item == 0) << item;
    }
}

TEST(EditorModel, AutoCmplDisablesTheCmplValue)
{
    // cmpl_setting stays -1 while auto is ticked, whatever CL holds. Unticking enables CL and
    // reports its value, 7.
    Editor_model m;
    m.set_value("CSpinEdit_CL", 7);
    EXPECT_EQ(m.cmpl_setting(), -1);
    m.set_checked("CheckBox_auto_cmpl", false);
    EXPECT_TRUE(m.enabled("CSpinEdit_CL"));
    EXPECT_EQ(m.cmpl_setting(), 7);
    m.set_checked("CheckBox_auto_cmpl", true);
    EXPECT_FALSE(m.enabled("CSpinEdit_CL"));
}

TEST(EditorModel, ExchangeAddressAndAddressIncrement)
{
    Editor_model m;
    m.set_item_index("ComboBox_comm_adr", 7);
    // exchange_address returns the selected index, and 255 when there is no selection.
    EXPECT_EQ(m.exchange_address(), 7);
    m.set_item_index("ComboBox_comm_adr", -1);
    EXPECT_EQ(m.exchange_address(), 255);

    // advance_primary_address steps address 1 from 98 to 99, then past 99 to no selection, then
    // from no selection back to 0.
    m.set_item_index("ComboBox_address_1", 98);
    m.advance_primary_address();
    EXPECT_EQ(m.item_index("ComboBox_address_1"), 99);
    m.advance_primary_address();
    EXPECT_EQ(m.item_index("ComboBox_address_1"), -1);
    m.advance_primary_address();
    EXPECT_EQ(m.item_index("ComboBox_address_1"), 0);
}

TEST(EditorModel, AddressPageChangeCopiesBothAddressesToTheAdvancedPage)
{
    Editor_model m;
    m.set_item_index("ComboBox_address_1", 10);
    m.set_item_index("ComboBox_address_2", 20);
    // Copies both addresses to the _3 combos. A later change of address_1_3 copies both _3 values
    // back, so address_2 returns to 20 although it was set to 2.
    m.show_addresses_on_address_page();
    EXPECT_EQ(m.item_index("ComboBox_address_1_3"), 10);
    EXPECT_EQ(m.item_index("ComboBox_address_2_3"), 20);
    EXPECT_EQ(m.item_index("ComboBox_address_2"), 20);

    m.set_item_index("ComboBox_address_1", 1);
    m.set_item_index("ComboBox_address_2", 2);
    m.set_item_index("ComboBox_address_1_3", 11);
    EXPECT_EQ(m.item_index("ComboBox_address_1"), 11);
    EXPECT_EQ(m.item_index("ComboBox_address_2"), 20);
}

TEST(EditorModel, PageCopiesCarryTheSixteenPairsBothWays)
{
    Editor_model m;
    m.set_checked("CheckBox_malfunction", true);
    m.set_checked("CheckBox_optic", true);
    m.set_checked("RadioButton_NC", true);
    m.set_checked("RadioButton_reset", true);
    m.set_checked("RadioButton_WZ_NC", true);
    m.set_item_index("ComboBox_address_1", 33);
    m.set_item_index("ComboBox_address_2", -1);
    m.set_item_index("ComboBox_smoke_profile", 5);
    m.set_checked("CheckBox_con", true); // not on the configuration page
    // Copies each paired control onto its counterpart with the 2 suffix, radio groups and a -1
    // selection included. CheckBox_con has no counterpart, so the reverse copy leaves it ticked.
    m.copy_advanced_to_configuration();
    EXPECT_TRUE(m.checked("CheckBox_malfunction2"));
    EXPECT_TRUE(m.checked("CheckBox_optic2"));
    EXPECT_FALSE(m.checked("CheckBox_dust2"));
    EXPECT_TRUE(m.checked("RadioButton_NC2"));
    EXPECT_FALSE(m.checked("RadioButton_NO2"));
    EXPECT_TRUE(m.checked("RadioButton_reset2"));
    EXPECT_FALSE(m.checked("RadioButton_lock2"));
    EXPECT_TRUE(m.checked("RadioButton_WZ_NC2"));
    EXPECT_EQ(m.item_index("ComboBox_address_1_2"), 33);
    EXPECT_EQ(m.item_index("ComboBox_address_2_2"), -1);
    EXPECT_EQ(m.item_index("ComboBox_smoke_profile2"), 5);

    m.set_checked("RadioButton_NO2", true);
    m.set_checked("RadioButton_lock2", true);
    m.set_checked("CheckBox_thermic2", true);
    m.set_item_index("ComboBox_address_2_2", 44);
    m.copy_configuration_to_advanced();
    EXPECT_TRUE(m.checked("RadioButton_NO"));
    EXPECT_FALSE(m.checked("RadioButton_NC"));
    EXPECT_TRUE(m.checked("RadioButton_lock"));
    EXPECT_FALSE(m.checked("RadioButton_reset"));
    EXPECT_TRUE(m.checked("CheckBox_thermic"));
    EXPECT_EQ(m.item_index("ComboBox_address_2"), 44);
    EXPECT_TRUE(m.checked("CheckBox_con"));
}

TEST(EditorModel, ConfigurationPageEnabling)
{
    Editor_model m;
    // Enables only controls whose page is configuration; CSpinEdit_CL on another page keeps its
    // disabled state.
    m.set_configuration_page_enabled(true);
    for (const auto& c : editor_controls())
        if (c.page == Editor_page::configuration) {
            EXPECT_TRUE(m.enabled(c.name)) << c.name;
        }
    EXPECT_FALSE(m.enabled("CSpinEdit_CL")); // other pages untouched
}

TEST(EditorModel, ListenersHearEachChangedControlOnceAfterTheRulesRan)
{
    Editor_model m;
    std::vector<std::string> heard;
    std::vector<bool> alarm_enabled_seen;
    // Listeners run after the rules. Ticking const 10m reports both it and the interlocked alarm
    // box, and each call already sees alarm 10m disabled.
    const int id = m.subscribe([&](const std::string& name) {
        heard.push_back(name);
        alarm_enabled_seen.push_back(m.enabled("CheckBox_alarm_add_10m"));
    });
    m.set_checked("CheckBox_const_add_10m", true);
    EXPECT_THAT(heard, UnorderedElementsAre("CheckBox_const_add_10m", "CheckBox_alarm_add_10m"));
    EXPECT_THAT(alarm_enabled_seen, ElementsAre(false, false)); // state was final when told

    heard.clear();
    // Setting a control to the value it already holds is not a change and is not reported.
    m.set_checked("CheckBox_const_add_10m", true); // no change, nothing told
    m.set_value("CSpinEdit_rop_ans", 10);
    EXPECT_TRUE(heard.empty());

    {
        // Inside a Batch, two changes of hc give a single report when the batch ends. unsubscribe
        // with the returned id stops further calls.
        Editor_model::Batch batch(m);
        m.set_value("CSpinEdit_hc", 3);
        m.set_value("CSpinEdit_hc", 4);
        EXPECT_TRUE(heard.empty());
    }
    EXPECT_THAT(heard, ElementsAre("CSpinEdit_hc"));

    m.unsubscribe(id);
    heard.clear();
    m.set_value("CSpinEdit_hc", 5);
    EXPECT_TRUE(heard.empty());
}

} // namespace
} // namespace kw
