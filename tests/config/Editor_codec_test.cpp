/*
 * Checks that decode_config and encode_config carry a KRV58_flash_config record into the editor's
 * controls and back again. Each test builds a record, usually from base_config, and decodes it
 * into a fresh Editor_model. It then reads back ticks, combo indices and spin values, encodes the
 * model, and compares the words with the input. The FlagBit suite covers single flag bits of F3,
 * F4 and F5, including inverted ones, where a ticked box stands for a clear bit. The named tests
 * cover the multi-bit fields, clamping of out-of-range values, current interlocks and whole-record
 * round trips.
 */
#include "config/Editor_codec.hpp"

#include <gtest/gtest.h>

namespace kw {
namespace {

// A configuration whose other words are neutral: mode A, profile 0, in-range values.
KRV58_flash_config base_config()
{
    KRV58_flash_config c;
    // Setting the mode A bit keeps F4 stable through a round trip. An empty mode field decodes to
    // item 0 and is written back with a bit set (see ModeBits), which would break the F4
    // comparisons in FlagBit.
    c.F4 = 1u << krv58::F4_bit::mode_A;
    // ANS 10 and ALM 50 equal the model's start-up spin values, SP 100 is the first smoke profile,
    // and HC 0 and ST 1 are the lower ends of their spin ranges, so decode clamps or remaps none
    // of them.
    c.ANS = 10;
    c.ALM = 50;
    c.SP = 100;
    c.HC = 0;
    c.ST = 1;
    return c;
}

// Selects which of the three flag words a Bit_case targets; word_of turns it into a reference to
// that field.
enum class Word { F3, F4, F5 };

// One flag bit and the control that shows it; inverted: ticked means a clear bit.
struct Bit_case {
    Word word;
    // Bit position 0..15 inside the chosen word.
    int bit;
    const char* control;
    bool inverted;
};

std::uint16_t& word_of(KRV58_flash_config& c, Word w)
{
    // Returns a reference so that put_bit and test_bit act on the record's own field; any value
    // other than F3 or F4 falls through to F5.
    return w == Word::F3 ? c.F3 : w == Word::F4 ? c.F4 : c.F5;
}

class FlagBit : public ::testing::TestWithParam<Bit_case> {};

TEST_P(FlagBit, DecodesBothWaysAndEncodesBack)
{
    const auto& p = GetParam();
    Editor_model m;
    // Set, clear, set, clear on one reused model checks that decode both ticks and unticks the
    // control, so a state left by the previous pass cannot satisfy the next check.
    for (bool set : {true, false, true, false}) {
        KRV58_flash_config c = base_config();
        Bit_operations::put_bit(word_of(c, p.word), p.bit, set);
        decode_config(m, c);
        // For an inverted case the control is ticked exactly when the bit is clear; for example,
        // F3 bit 7 set leaves CheckBox_optic unticked.
        EXPECT_EQ(m.checked(p.control), set != p.inverted) << (set ? "set" : "clear");
        KRV58_flash_config e = encode_config(m);
        // Encoding must restore the raw bit, not the tick, so the inversion is undone on the way
        // back.
        EXPECT_EQ(Bit_operations::test_bit(word_of(e, p.word), p.bit), set);
        // All three words must equal the input, so one flag must not disturb any other bit,
        // including the mode bit from base_config.
        EXPECT_EQ(e.F3, c.F3);
        EXPECT_EQ(e.F4, c.F4);
        EXPECT_EQ(e.F5, c.F5);
    }
}

// Bits 7, 8 and 14 are the inverted ones. Bit 4 is shown by RadioButton_NC, ticked when the bit is
// set. Bits 1 and 2 are absent because they form the alarm reset pair tested in
// AlarmResetNeedsBothBitsAndWritesBoth.
INSTANTIATE_TEST_SUITE_P(
    F3, FlagBit,
    ::testing::Values(Bit_case{Word::F3, 0, "CheckBox_blink", false}, Bit_case{Word::F3, 3, "CheckBox_relay", false},
                      Bit_case{Word::F3, 5, "CheckBox_main_adr_WEL", false},
                      Bit_case{Word::F3, 6, "CheckBox_aux_adr_WEL", false},
                      Bit_case{Word::F3, 7, "CheckBox_optic", true}, Bit_case{Word::F3, 8, "CheckBox_thermic", true},
                      Bit_case{Word::F3, 9, "CheckBox_dust", false}, Bit_case{Word::F3, 10, "CheckBox_malfunction", false},
                      Bit_case{Word::F3, 11, "CheckBox_autocompensation", false},
                      Bit_case{Word::F3, 12, "CheckBox_diff_alarm", false},
                      Bit_case{Word::F3, 13, "CheckBox_const_current", false}, Bit_case{Word::F3, 14, "CheckBox_ROP", true},
                      Bit_case{Word::F3, 15, "CheckBox_con", false}, Bit_case{Word::F3, 4, "RadioButton_NC", false}));

// Bit 1 is shown by the RadioButton_WZ_NC radio button. Bits 11 to 13 form the mode field, tested
// in ModeBits instead.
INSTANTIATE_TEST_SUITE_P(
    F4, FlagBit,
    ::testing::Values(Bit_case{Word::F4, 0, "CheckBox_ar_mode", false}, Bit_case{Word::F4, 1, "RadioButton_WZ_NC", false},
                      Bit_case{Word::F4, 2, "CheckBox_overwrite", false},
                      Bit_case{Word::F4, 3, "CheckBox_const_add_10m", false},
                      Bit_case{Word::F4, 4, "CheckBox_const_add_20m", false},
                      Bit_case{Word::F4, 5, "CheckBox_alarm_add_10m", false},
                      Bit_case{Word::F4, 6, "CheckBox_alarm_add_20m", false},
                      Bit_case{Word::F4, 7, "CheckBox_iso_active", false}, Bit_case{Word::F4, 8, "CheckBox_keep_scan", false},
                      Bit_case{Word::F4, 9, "CheckBox_save_events", false},
                      Bit_case{Word::F4, 10, "CheckBox_show_low_voltage", false},
                      Bit_case{Word::F4, 14, "CheckBox_lpm", false}, Bit_case{Word::F4, 15, "CheckBox_wz_lw", false}));

// Only bits 0..4 of F5 are single flags; bits 5..7 hold the PWM index tested in PwmRule.
INSTANTIATE_TEST_SUITE_P(
    F5, FlagBit,
    ::testing::Values(Bit_case{Word::F5, 0, "CheckBox_inhibit_dynamic_temp", false},
                      Bit_case{Word::F5, 1, "CheckBox_disable_dynamic_temp", false},
                      Bit_case{Word::F5, 2, "CheckBox_inhibit_static_temp", false},
                      Bit_case{Word::F5, 3, "CheckBox_disable_static_temp", false},
                      Bit_case{Word::F5, 4, "CheckBox_W_always_ON", false}));

TEST(EditorCodec, AlarmResetNeedsBothBitsAndWritesBoth)
{
    struct Case {
        std::uint16_t bits;
        bool resettable;
    };
    // Only 0x6, with both bits 1 and 2 set, reads as resettable; a lone bit such as 0x2 reads as
    // lock. Encoding writes the pair together, 0x6 or 0x0, so 0x2 comes back as 0x0.
    for (auto [bits, resettable] : {Case{0x0, false}, Case{0x2, false}, Case{0x4, false}, Case{0x6, true}}) {
        Editor_model m;
        KRV58_flash_config c = base_config();
        c.F3 = bits;
        decode_config(m, c);
        EXPECT_EQ(m.checked("RadioButton_reset"), resettable) << bits;
        EXPECT_EQ(m.checked("RadioButton_lock"), !resettable) << bits;
        EXPECT_EQ(encode_config(m).F3 & 0x6, resettable ? 0x6 : 0x0) << bits;
    }
}

// With F3 zero, the inverted bits 7, 8 and 14 are clear, so optic, thermic and ROP read as ticked.
// The NC bits F3.4 and F4.1 are also clear, so the NO button of each relay group is the selected
// one.
TEST(EditorCodec, InvertedBitsOfAnAllZeroF3TickTheSensorsAndRop)
{
    Editor_model m;
    decode_config(m, base_config());
    EXPECT_TRUE(m.checked("CheckBox_optic"));
    EXPECT_TRUE(m.checked("CheckBox_thermic"));
    EXPECT_TRUE(m.checked("CheckBox_ROP"));
    EXPECT_TRUE(m.checked("RadioButton_NO"));
    EXPECT_TRUE(m.checked("RadioButton_WZ_NO"));
}

TEST(EditorCodec, ModeBits)
{
    struct Case {
        std::uint16_t mode_bits; // F4 bits 11..13
        int item;
        std::uint16_t written;
    };
    // The table fits a priority order. Bit 11 wins and gives item 0, then bit 12 gives item 1,
    // then bit 13 gives item 2, and an empty field also gives item 0. For example, 0b110 has bit
    // 12 set and bit 11 clear, so it reads as item 1. Encoding writes exactly one bit for the
    // chosen item, so a multi-bit field such as 0b111 comes back as 0b001.
    const Case cases[] = {{0b000, 0, 0b001}, {0b001, 0, 0b001}, {0b010, 1, 0b010}, {0b100, 2, 0b100},
                          {0b110, 1, 0b010}, {0b111, 0, 0b001}, {0b101, 0, 0b001}};
    for (const auto& k : cases) {
        Editor_model m;
        KRV58_flash_config c = base_config();
        // The whole of F4 is replaced, so only the mode field, bits 11..13, is set.
        c.F4 = std::uint16_t(k.mode_bits << 11);
        decode_config(m, c);
        EXPECT_EQ(m.item_index("ComboBox_mode"), k.item) << k.mode_bits;
        EXPECT_EQ((encode_config(m).F4 >> 11) & 0x7, k.written) << k.mode_bits;
    }
    Editor_model m;
    // No selection is written the same as item 0, as bit 11 alone.
    m.set_item_index("ComboBox_mode", -1);
    EXPECT_EQ((encode_config(m).F4 >> 11) & 0x7, 0b001);
}

TEST(EditorCodec, PwmRule)
{
    struct Case {
        int p;            // F5 bits 5..7 read
        bool alarm_10m;   // F4 bit 5 read
        int choice;       // ComboBox_PWM after decode
        int written_p;
    };
    // p 0 with F4 bit 5 set decodes as item 8, the full-load entry, and is written back as p 0
    // with bit 5 set. Any other p decodes to the same item number; the case (1, true) shows a
    // nonzero p never becomes item 8. The alarm box follows the decoded choice, not the read bit:
    // for (3, false) it ends up ticked, and the re-encoded F4 has bit 5 set.
    const Case cases[] = {{0, false, 0, 0}, {0, true, 8, 0}, {3, false, 3, 3}, {3, true, 3, 3}, {7, false, 7, 7},
                          {1, true, 1, 1}};
    for (const auto& k : cases) {
        Editor_model m;
        KRV58_flash_config c = base_config();
        // Places p in bits 5..7 and leaves the rest of F5 zero.
        c.F5 = std::uint16_t(k.p << 5);
        Bit_operations::put_bit(c.F4, krv58::F4_bit::alarm_add_10m, k.alarm_10m);
        decode_config(m, c);
        SCOPED_TRACE(testing::Message() << "p=" << k.p << " bit5=" << k.alarm_10m);
        EXPECT_EQ(m.item_index("ComboBox_PWM"), k.choice);
        const bool alarm_on = k.choice != 0;
        EXPECT_EQ(m.checked("CheckBox_alarm_add_10m"), alarm_on);
        const auto e = encode_config(m);
        EXPECT_EQ(krv58::pwm_index(e.F5), k.written_p);
        EXPECT_EQ(Bit_operations::test_bit(e.F4, krv58::F4_bit::alarm_add_10m), alarm_on);
    }
}

// Item 8 has no p index of its own. Choosing it ticks the alarm box through the model's rule, and
// it encodes as p 0 with F4 bit 5 set, the same pair PwmRule decodes back to item 8.
TEST(EditorCodec, ChoosingFullLoadTicksTheAlarmCurrentAndStoresNoIndex)
{
    Editor_model m;
    m.set_item_index("ComboBox_PWM", 8);
    EXPECT_TRUE(m.checked("CheckBox_alarm_add_10m"));
    const auto e = encode_config(m);
    EXPECT_EQ(krv58::pwm_index(e.F5), 0);
    EXPECT_TRUE(Bit_operations::test_bit(e.F4, krv58::F4_bit::alarm_add_10m));
}

TEST(EditorCodec, PwmWithoutSelectionStoresNoLoad)
{
    Editor_model m;
    m.set_item_index("ComboBox_PWM", -1);
    EXPECT_EQ(encode_config(m).F5, 0); // never the bits of a negative index
}

TEST(EditorCodec, ConstantAndAlarmCurrentBothReadEndsWithTheAlarmCurrent)
{
    // The pairs are F4 bits 3 and 5 for the 10m boxes and bits 4 and 6 for the 20m boxes. With
    // both bits of a pair set, decode ends with the alarm box ticked and enabled and the constant
    // box unticked and disabled.
    for (auto [const_bit, alarm_bit] : {std::pair{3, 5}, std::pair{4, 6}}) {
        Editor_model m;
        KRV58_flash_config c = base_config();
        Bit_operations::set_bit(c.F4, const_bit);
        Bit_operations::set_bit(c.F4, alarm_bit);
        decode_config(m, c);
        const std::string size = const_bit == 3 ? "10m" : "20m";
        EXPECT_TRUE(m.checked("CheckBox_alarm_add_" + size));
        EXPECT_TRUE(m.enabled("CheckBox_alarm_add_" + size));
        EXPECT_FALSE(m.checked("CheckBox_const_add_" + size));
        EXPECT_FALSE(m.enabled("CheckBox_const_add_" + size));
    }
}

TEST(EditorCodec, DecodingAfterAnInterlockReenablesWhatTheNewConfigurationFrees)
{
    // Decode must recompute enabled states, not only ticks. A record with const_add_10m set
    // disables the alarm box, and decoding base_config, where that bit is clear, must enable both
    // boxes again.
    Editor_model m;
    KRV58_flash_config c = base_config();
    Bit_operations::set_bit(c.F4, krv58::F4_bit::const_add_10m);
    decode_config(m, c);
    EXPECT_FALSE(m.enabled("CheckBox_alarm_add_10m"));
    decode_config(m, base_config());
    EXPECT_TRUE(m.enabled("CheckBox_alarm_add_10m"));
    EXPECT_TRUE(m.enabled("CheckBox_const_add_10m"));
}

TEST(EditorCodec, ClearBitUnticksAControlTickedByAnEarlierDecode)
{
    // Decode unticks boxes whose bit is clear instead of only ticking set ones, so a reused model
    // shows nothing left over from the previous record.
    Editor_model m;
    KRV58_flash_config c = base_config();
    c.F3 = 1u << krv58::F3_bit::con;
    decode_config(m, c);
    ASSERT_TRUE(m.checked("CheckBox_con"));
    c.F3 = 0;
    decode_config(m, c);
    EXPECT_FALSE(m.checked("CheckBox_con"));
}

TEST(EditorCodec, AddressesAndValues)
{
    Editor_model m;
    KRV58_flash_config c = base_config();
    c.A1 = 150;
    c.A2 = 99;
    c.ANS = 0;
    c.ALM = 2000;
    c.HC = 300;
    c.ST = 0;
    c.WID = 0xBEEF;
    c.STATUS = 0x12;
    decode_config(m, c);
    // A1 150 lies outside the 100-item address list, so the combo has no selection and encodes as
    // 0; 99 is the last valid item.
    EXPECT_EQ(m.item_index("ComboBox_address_1"), -1);
    EXPECT_EQ(m.item_index("ComboBox_address_2"), 99);
    // Spin values are clamped on decode: ANS 0 rises to 1, ALM 2000 drops to 1000, HC 300 drops to
    // 250 and ST 0 rises to 1.
    EXPECT_EQ(m.value("CSpinEdit_rop_ans"), 1);
    EXPECT_EQ(m.value("CSpinEdit_rop_alm"), 1000);
    EXPECT_EQ(m.value("CSpinEdit_hc"), 250);
    EXPECT_EQ(m.value("CSpinEdit_st"), 1);
    // WID and STATUS appear only as text in the two code fields, written as 0x with four lowercase
    // hex digits.
    EXPECT_EQ(m.text(Editor_model::edit_code2), "0xbeef");
    EXPECT_EQ(m.text(Editor_model::edit_code3), "0x0012");
    const auto e = encode_config(m);
    EXPECT_EQ(e.A1, 0);
    EXPECT_EQ(e.A2, 99);
    // encode_config writes zero into WID and STATUS whatever the code fields show.
    EXPECT_EQ(e.WID, 0);
    EXPECT_EQ(e.STATUS, 0);
}

TEST(EditorCodec, SmokeProfiles)
{
    struct Case {
        std::uint16_t SP;
        int item;
        std::uint16_t written;
    };
    // The seven listed SP values map to items 0..6 in table order. Any other value, such as 90 or
    // 0, falls to item 0 and is written back as 100, and no selection is written as 100 too.
    const Case cases[] = {{100, 0, 100}, {125, 1, 125}, {150, 2, 150}, {200, 3, 200}, {80, 4, 80},
                          {60, 5, 60},   {40, 6, 40},   {90, 0, 100},  {0, 0, 100}};
    for (const auto& k : cases) {
        Editor_model m;
        KRV58_flash_config c = base_config();
        c.SP = k.SP;
        decode_config(m, c);
        EXPECT_EQ(m.item_index("ComboBox_smoke_profile"), k.item) << k.SP;
        EXPECT_EQ(encode_config(m).SP, k.written) << k.SP;
    }
    Editor_model m;
    m.set_item_index("ComboBox_smoke_profile", -1);
    EXPECT_EQ(encode_config(m).SP, 100);
}

TEST(EditorCodec, WholeConfigurationsRoundTrip)
{
    // Each record comes back word for word through decode and encode. Every bit set here must
    // therefore be shown by some control, and the combination must already satisfy the interlocks
    // and field rules.
    const KRV58_flash_config configs[] = {
        [] {
            auto c = base_config();
            c.F3 = 0x5E3F;
            c.F4 = 0x134B & ~(1u << 3); // W mode, alarm +20, ...
            // Sets F5 flags 1 and 2 and p 5, so the PWM combo reads item 5. The alarm 10m bit set
            // on the next line then agrees with the PWM rule.
            c.F5 = 0x0006 | (5u << 5);
            c.F4 |= 1u << 5;
            c.A1 = 12, c.A2 = 13, c.ANS = 15, c.ALM = 60, c.SP = 150, c.HC = 20, c.ST = 300;
            return c;
        }(),
        [] {
            auto c = base_config();
            c.F3 = 0xFFFF;
            // Constant-current bits 3 and 4 are cleared because, with alarm bits 5 and 6 set,
            // decode would drop them. Bits 11 and 12 are cleared so the mode field holds bit 13
            // alone, which re-encodes unchanged as item 2.
            c.F4 = 0xFFFF & ~(1u << 3) & ~(1u << 4) & ~(1u << 12) & ~(1u << 11);
            c.F5 = 0x001F;
            // ANS 1000, ALM 1, HC 250 and ST 65535 sit at the ends of their spin ranges, so the
            // record survives clamping.
            c.A1 = 99, c.A2 = 0, c.ANS = 1000, c.ALM = 1, c.SP = 40, c.HC = 250, c.ST = 65535;
            return c;
        }(),
    };
    for (const auto& c : configs) {
        Editor_model m;
        decode_config(m, c);
        auto e = encode_config(m);
        EXPECT_EQ(e.F3, c.F3);
        EXPECT_EQ(e.F4, c.F4);
        EXPECT_EQ(e.F5, c.F5);
        EXPECT_EQ(e.A1, c.A1);
        EXPECT_EQ(e.A2, c.A2);
        EXPECT_EQ(e.ANS, c.ANS);
        EXPECT_EQ(e.ALM, c.ALM);
        EXPECT_EQ(e.SP, c.SP);
        EXPECT_EQ(e.HC, c.HC);
        EXPECT_EQ(e.ST, c.ST);
    }
}

} // namespace
} // namespace kw
