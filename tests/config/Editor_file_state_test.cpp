/*
 * Tests editor_crc and Editor_file_state, which together decide whether the title marks an opened
 * configuration file as modified. file_opened records the path and receives no model, so the
 * reference is set by a later refresh. Each refresh compares the model with that reference and
 * returns the caption, the file label and the modified flag.
 */
#include "config/Cfg_file.hpp"
#include "config/Crc32.hpp"
#include "config/Editor_codec.hpp"
#include "config/Editor_file_state.hpp"

#include <gtest/gtest.h>

#include <array>

namespace kw {
namespace {

const std::string base = "KRV58 Vavurizodude v20";

// The expected CRC covers 32 bytes: ten words packed high byte first, then twelve zero bytes. The
// two address words hold only A1 and A2, as their low bytes at offsets 3 and 5.
TEST(EditorCrc, IsTheCrcOfTheBigEndianSegCPacking)
{
    Editor_model m;
    m.set_item_index("ComboBox_address_1", 3);
    m.set_item_index("ComboBox_address_2", 4);
    m.set_value("CSpinEdit_st", 0x1234);
    const auto c = encode_config(m);
    std::array<std::uint8_t, 32> packed{};
    // Word order of the packing: F3, the two address slots, F4, ANS, ALM, SP, HC, F5, ST.
    const std::uint16_t words[] = {c.F3, 0, 0, c.F4, c.ANS, c.ALM, c.SP, c.HC, c.F5, c.ST};
    for (int i = 0; i < 10; ++i) {
        packed[2 * i] = std::uint8_t(words[i] >> 8);
        packed[2 * i + 1] = std::uint8_t(words[i]);
    }
    packed[3] = 3;
    packed[5] = 4;
    EXPECT_EQ(editor_crc(m), crc32_iso_hdlc(packed));
}

TEST(EditorFileState, WithoutAFileOnlyTheLabelSpeaks)
{
    // With no file opened, refresh returns no caption, the no-file label and no modified mark,
    // whatever the model holds.
    Editor_file_state file;
    Editor_model m;
    const auto title = file.refresh(m, base);
    EXPECT_FALSE(title.caption.has_value());
    EXPECT_EQ(title.file_label, "brak pliku");
    EXPECT_FALSE(title.modified);
}

TEST(EditorFileState, ChangingASettingMarksTheTitleAndChangingItBackClearsIt)
{
    Editor_model m;
    read_cfg_text(m, "CKB#CheckBox_blink$C=true\r\n");
    Editor_file_state file;
    file.file_opened("/home/serwis/konfiguracje/hala A.cfg");
    // file_name keeps only the last path component, spaces included, while full_path keeps the
    // whole string.
    EXPECT_EQ(file.file_name(), "hala A.cfg");
    EXPECT_EQ(file.full_path(), "/home/serwis/konfiguracje/hala A.cfg");
    EXPECT_EQ(file.opened_caption(base), base + " (hala A.cfg)");

    auto title = file.refresh(m, base);
    EXPECT_EQ(title.caption, base + " (hala A.cfg)");
    EXPECT_EQ(title.file_label, "hala A.cfg");
    EXPECT_FALSE(title.modified);

    m.set_checked("CheckBox_blink", false);
    title = file.refresh(m, base);
    EXPECT_EQ(title.caption, base + " (hala A.cfg*)");
    EXPECT_EQ(title.file_label, "hala A.cfg*");
    EXPECT_TRUE(title.modified);

    // Modified follows content, not edits: putting the tick back clears the mark.
    m.set_checked("CheckBox_blink", true);
    EXPECT_FALSE(file.refresh(m, base).modified);

    // Working options are not part of the configuration and do not mark it.
    m.set_checked("CheckBox_address_increment", true);
    m.set_checked("RadioButton_no_action", true);
    EXPECT_FALSE(file.refresh(m, base).modified);
}

TEST(EditorFileState, OpeningAnotherFileTakesANewReference)
{
    Editor_model m;
    Editor_file_state file;
    file.file_opened("a.cfg");
    file.refresh(m, base);
    m.set_value("CSpinEdit_hc", 7);
    EXPECT_TRUE(file.refresh(m, base).modified);
    // Opening b.cfg takes a new reference from the model as it now stands, hc 7 included, so the
    // next title is clean.
    file.file_opened("b.cfg");
    const auto title = file.refresh(m, base);
    EXPECT_FALSE(title.modified);
    EXPECT_EQ(title.caption, base + " (b.cfg)");
}

} // namespace
} // namespace kw
