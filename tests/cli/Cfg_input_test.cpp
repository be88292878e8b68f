// kestrel write: which bits of the detector's own SEG_C survive a file put over it.
#include "cli/Cfg_input.hpp"
#include "config/Cfg_file.hpp"
#include "config/Editor_codec.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kw::cli {
namespace {

// A detector's SEG_C as the settings a complete file would carry.
KRV58_flash_config settings()
{
    KRV58_flash_config c;
    c.F3 = 0x4E21 | 0x0006 | 0x0010;
    c.A1 = 21;
    c.A2 = 51;
    c.F4 = 0x0800 | (1u << krv58::F4_bit::alarm_add_10m);
    c.ANS = 992;
    c.ALM = 925;
    c.SP = 125;
    c.HC = 110;
    c.F5 = 0x006e; // PWM load 3 and four option bits
    c.ST = 5558;
    return c;
}

std::string complete_file(const KRV58_flash_config& c)
{
    Editor_model editor;
    decode_config(editor, c);
    return write_cfg_text(editor);
}

// As read: CRC_C stored, and computed over the words read.
KRV58_flash_config read_as(KRV58_flash_config c, bool verified)
{
    c.calc_CRC_C = 0x1234;
    c.CRC_C = verified ? 0x1234 : 0xFFFF;
    return c;
}

TEST(Settings_over, bits_no_control_shows_are_the_detectors_only_when_its_SEG_C_verified)
{
    const std::string partial = "SPE#CSpinEdit_hc$V=42";
    const std::string full = complete_file(settings());
    KRV58_flash_config half_written = settings();
    half_written.F5 = 0xFF6E; // a half-written or erased word under a CRC that does not match
    KRV58_flash_config erased;
    erased.F3 = erased.F4 = erased.ANS = erased.ALM = erased.SP = erased.HC = erased.F5 = erased.ST = 0xFFFF;
    erased.A1 = erased.A2 = 0xFF;

    struct Case {
        const char* title;
        KRV58_flash_config read;
        bool verified;
        const std::string& file;
        std::function<void(KRV58_flash_config&)> expected_change; // over the values read
    };
    const Case cases[] = {
        {"verified: F5's high byte stays as the detector holds it", half_written, true, partial,
         [](auto& c) { c.HC = 42; }},
        {"verified: a complete file keeps it too", half_written, true, full, [](auto&) {}},
        {"not verified: a complete file writes exactly its settings", half_written, false, full,
         [](auto& c) { c.F5 = 0x006e; }},
        {"not verified: a partial file keeps the shown bits read, not the rest", half_written, false, partial,
         [](auto& c) {
             c.HC = 42;
             c.F5 = 0x006e;
         }},
        {"not verified: an erased SEG_C", erased, false, partial,
         [](auto& c) {
             c.HC = 42;
             c.F5 = 0x00FF;
         }},
    };
    for (const Case& c : cases) {
        const KRV58_flash_config read = read_as(c.read, c.verified);
        const Cfg_input file{c.file, nullptr};
        KRV58_flash_config expected = read;
        c.expected_change(expected);
        const KRV58_flash_config merged = settings_over(file, read);
        EXPECT_EQ(merged, expected) << c.title << ": F5 " << std::hex << merged.F5 << ", expected " << expected.F5;
    }
}

} // namespace
} // namespace kw::cli
