/*
 * Checks config_changes, which compares the configuration the detector holds with the one about to
 * be written and reports each difference under the control that shows it, along with a caption and
 * both values as text. Every test starts from the encoding of a default Editor_model, so the two
 * sides begin equal and only each case's own edit differs. The cases cover the order of the
 * reported controls, a bit that no control shows, and a stored CRC that disagrees with the
 * computed one.
 */
#include "config/Config_changes.hpp"
#include "config/Editor_codec.hpp"

#include <gtest/gtest.h>

namespace kw {
namespace {

// A configuration as the window starts with it; the detector holds it with a valid CRC.
KRV58_flash_config start_up_config()
{
    Editor_model model;
    return encode_config(model);
}

struct Change_case {
    const char* what;
    // A plain function pointer, so each case's captureless lambda converts to it.
    void (*change)(KRV58_flash_config&);
    std::vector<std::string> controls; // in order
};

TEST(Config_changes, names_each_changed_setting_by_its_control)
{
    const Change_case cases[] = {
        {"nothing", [](KRV58_flash_config&) {}, {}},
        {"HC", [](KRV58_flash_config& c) { c.HC = 42; }, {"CSpinEdit_hc"}},
        {"a flag bit", [](KRV58_flash_config& c) { c.F3 ^= 1u << krv58::F3_bit::blink; }, {"CheckBox_blink"}},
        {"relay NC", [](KRV58_flash_config& c) { c.F3 |= 1u << krv58::F3_bit::relay_NC; }, {"RadioButton_NC"}},
        {"two at once", [](KRV58_flash_config& c) { c.A2 = 7, c.ST = 99; }, {"ComboBox_address_2", "CSpinEdit_st"}},
        {"a bit no control shows", [](KRV58_flash_config& c) { c.F5 |= 0x0100; }, {"F5"}},
    };
    const KRV58_flash_config detector = start_up_config();
    for (const Change_case& c : cases) {
        // A fresh copy for each case, so edits from earlier cases never carry over.
        KRV58_flash_config to_write = detector;
        c.change(to_write);
        std::vector<std::string> controls;
        for (const Config_change& change : config_changes(detector, to_write))
            controls.push_back(change.control);
        // Vector equality checks the order as well as the names; a bit with no control comes back
        // under its register name, as the F5 case expects.
        EXPECT_EQ(controls, c.controls) << c.what;
    }
}

TEST(Config_changes, shows_both_values_as_the_page_does)
{
    const KRV58_flash_config detector = start_up_config();
    KRV58_flash_config to_write = detector;
    to_write.HC = 42;
    to_write.F3 |= 1u << krv58::F3_bit::relay_NC;
    const auto changes = config_changes(detector, to_write);
    ASSERT_EQ(changes.size(), 2u);
    // The two entries are told apart by control name, so this test does not depend on which comes
    // first.
    const Config_change& relay = changes[0].control == "CSpinEdit_hc" ? changes[1] : changes[0];
    const Config_change& hc = changes[0].control == "CSpinEdit_hc" ? changes[0] : changes[1];
    EXPECT_EQ(hc.caption, "HC");
    EXPECT_EQ(hc.detector, std::to_string(detector.HC));
    EXPECT_EQ(hc.written, "42");
    EXPECT_NE(relay.caption.find(" / "), std::string::npos) << relay.caption;
    EXPECT_NE(relay.detector, relay.written);
}

// Read under "Ignoruj CRC": the same settings still change the detector, whose CRC the write mends.
TEST(Config_changes, a_stored_crc_that_does_not_match_is_a_change)
{
    KRV58_flash_config detector = start_up_config();
    detector.CRC_C = 0x1234;
    detector.calc_CRC_C = 0x4321;
    // Both sides are the same configuration, yet a stored CRC that differs from the computed one
    // is still reported once, with the stored value in hex.
    const auto changes = config_changes(detector, detector);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].control, "CRC_C");
    EXPECT_EQ(changes[0].detector, "0x1234");
}

} // namespace
} // namespace kw
