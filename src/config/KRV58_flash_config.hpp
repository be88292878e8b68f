#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "config/Bit_operations.hpp"
#include "config/Segment_crc.hpp"

namespace kw {

// The detector's configuration memory: three 64-byte segments of the MSP430's
// information flash, each closed by a CRC-16/CCITT-FALSE word.
namespace krv58 {

inline constexpr std::uint16_t SEG_D = 0x1000;
inline constexpr std::uint16_t SEG_C = 0x1040;
inline constexpr std::uint16_t SEG_B = 0x1080;
inline constexpr std::uint16_t SEG_A = 0x10C0;      // reserved: never read, erased or written
inline constexpr std::uint16_t SEG_backup = 0xFC00; // main flash; erased after every successful write

inline constexpr std::size_t segment_bytes = 64;
inline constexpr std::size_t segment_words = 32;
inline constexpr std::size_t segment_pairs = 16; // the memory interface moves two words at a time
inline constexpr std::uint16_t erased_word = 0xFFFF;

// Field addresses, one word each, and what the word holds.
namespace address {
inline constexpr std::uint16_t F3 = 0x1040;     // option flags 1 (F3_bit)
inline constexpr std::uint16_t A1 = 0x1042;     // primary loop address, 0..99 in the low byte
inline constexpr std::uint16_t A2 = 0x1044;     // secondary loop address, 0..99 in the low byte
inline constexpr std::uint16_t F4 = 0x1046;     // option flags 2 (F4_bit)
inline constexpr std::uint16_t ANS = 0x1048;    // ROP input voltage level for the answer ("ROP ANS")
inline constexpr std::uint16_t ALM = 0x104A;    // ROP input voltage level for the alarm ("ROP ALM")
inline constexpr std::uint16_t SP = 0x104C;     // smoke detection profile (smoke_profiles)
inline constexpr std::uint16_t HC = 0x104E;     // holds back passing an alarm on while the detector shows it
inline constexpr std::uint16_t F5 = 0x1050;     // option flags 3 and the PWM load index (F5_bit)
inline constexpr std::uint16_t ST = 0x1052;     // scan hold counter from the last good data frame
inline constexpr std::uint16_t F = 0x1000;      // default flags ("F1"); read and shown only
inline constexpr std::uint16_t UR = 0x1002;     // reading at which the dirt display counts 100 %
inline constexpr std::uint16_t SMD = 0x1004;    // SMD word; read and shown only
inline constexpr std::uint16_t F2 = 0x1006;     // default flags 2; read and shown only
inline constexpr std::uint16_t D = 0x1008;      // date word ("DATE"); read and shown only
inline constexpr std::uint16_t T = 0x100A;      // time word ("TIME"); read and shown only
inline constexpr std::uint16_t WID = 0x100C;    // part of the production identifier ("W_ID")
inline constexpr std::uint16_t STATUS = 0x100E; // status word, the rest of the production identifier
inline constexpr std::uint16_t U0 = 0x1010;     // reading at which the dirt display counts 0 %
inline constexpr std::uint16_t URC = 0x1080;    // copy of UR in a segment of its own ("URc")
inline constexpr std::uint16_t CRC_B = 0x1082;  // CRC of SEG_B
inline constexpr std::uint16_t CRC_C = 0x105E;  // CRC of SEG_C
inline constexpr std::uint16_t CRC_D = 0x101E;  // CRC of SEG_D
} // namespace address

// F3, option flags 1. Bits 7, 8 and 14 are "off" bits: a ticked control is a clear bit.
namespace F3_bit {
inline constexpr int blink = 0;          // signal supervision (1 blink / 6 s)
inline constexpr int reset_1 = 1;        // resettable alarm; always written equal to reset_2
inline constexpr int reset_2 = 2;
inline constexpr int relay = 3;          // relay operates during alarm
inline constexpr int relay_NC = 4;       // NC (constant 10 mA); clear: NO
inline constexpr int main_adr_WEL = 5;   // primary address works in a WEL36 panel
inline constexpr int aux_adr_WEL = 6;    // secondary address works in a WEL36 panel
inline constexpr int optic_off = 7;      // smoke sensor switched off
inline constexpr int thermic_off = 8;    // thermal sensor switched off
inline constexpr int dust = 9;           // signal dirt (2 blinks / 6 s)
inline constexpr int malfunction = 10;   // signal fault and critical dirt (3 blinks / 6 s)
inline constexpr int autocompensation = 11;
inline constexpr int diff_alarm = 12;    // distinguish alarm source
inline constexpr int const_current = 13; // constant LED current while alarming
inline constexpr int ROP_unused = 14;    // ROP input not used
inline constexpr int con = 15;           // conjunction of smoke and heat
} // namespace F3_bit

// F4, option flags 2. Exactly one of mode_A, mode_W, mode_K is set in a written F4.
namespace F4_bit {
inline constexpr int ar_mode = 0;         // pulsed alarm signalling 1 s / 6 s
inline constexpr int WZ_NC = 1;           // clear: WZ NO
inline constexpr int overwrite = 2;       // overwrite old events
inline constexpr int const_add_10m = 3;
inline constexpr int const_add_20m = 4;
inline constexpr int alarm_add_10m = 5;   // also the full PWM load (choice 8)
inline constexpr int alarm_add_20m = 6;
inline constexpr int iso_active = 7;      // ISO_APC isolator option
inline constexpr int keep_scan = 8;       // SCAN hold
inline constexpr int save_events = 9;
inline constexpr int show_low_voltage = 10; // power diagnostics
inline constexpr int mode_A = 11;         // addressable with short-circuit isolator
inline constexpr int mode_W = 12;         // for alarm systems
inline constexpr int mode_K = 13;         // conventional
inline constexpr int lpm = 14;
inline constexpr int wz_lw = 15;
} // namespace F4_bit

// F5, option flags 3 and the PWM load index; bits 8..15 always 0.
namespace F5_bit {
inline constexpr int inhibit_dynamic_temp = 0;
inline constexpr int disable_dynamic_temp = 1;
inline constexpr int inhibit_static_temp = 2;
inline constexpr int disable_static_temp = 3;
inline constexpr int W_always_ON = 4;
inline constexpr int pwm_shift = 5;
inline constexpr std::uint16_t pwm_mask = 0x7; // after the shift
} // namespace F5_bit

constexpr int pwm_index(std::uint16_t F5) { return (F5 >> F5_bit::pwm_shift) & F5_bit::pwm_mask; }

// PWM load choices of the extra +10 mA alarm current; choice 8 is stored as index 0
// with F4 bit alarm_add_10m set.
inline constexpr int pwm_choice_count = 9;
inline constexpr int pwm_choice_full = 8;
inline constexpr std::array<const char*, pwm_choice_count> pwm_choices{
    "Ignoruj", "20% (~2mA)", "30% (~3mA)", "40% (~4mA)", "50% (~5mA)",
    "60% (~6mA)", "70% (~7mA)", "80% (~8mA)", "100% (~10mA)"};

// Smoke detection profiles: SP value by profile index, with its caption.
struct Smoke_profile {
    std::uint16_t SP;
    const char* caption;
};
inline constexpr std::array<Smoke_profile, 7> smoke_profiles{{
    {100, "Profil 0 (standardowy)"},
    {125, "Profil 1 (odporność)"},
    {150, "Profil 2 (stolarnia)"},
    {200, "Profil 3 (zapylenie)"},
    {80, "Profil 4 (przsypieszone wykrywanie)"},
    {60, "Profil 5 (dym papierosowy)"},
    {40, "Profil 6 (mały dym papierosowy)"},
}};
inline constexpr std::uint16_t SP_default = 100; // also replaces an SP of 0 before it is stored

// Value ranges.
inline constexpr int address_max = 99;
inline constexpr std::uint16_t ANS_min = 1, ANS_max = 1000, ANS_default = 10;
inline constexpr std::uint16_t ALM_min = 1, ALM_max = 1000, ALM_default = 50;
inline constexpr std::uint16_t HC_max = 250;
inline constexpr std::uint16_t ST_min = 1, ST_max = 65535;
inline constexpr int UR_min = 11, UR_max = 900; // accepted by the UR write

} // namespace krv58

// Marker member of the record; it has no data of its own.
struct KRV58_config_status {
    bool operator==(const KRV58_config_status&) const = default;
};

// One configuration: the SEG_C settings the editor holds (plus WID and STATUS, which
// it shows), and the rest of what a configuration read gives. All zero at start.
struct KRV58_flash_config {
    // SEG_C
    std::uint16_t F3 = 0;
    std::uint8_t A1 = 0;
    std::uint8_t A2 = 0;
    std::uint16_t F4 = 0;
    std::uint16_t ANS = 0;
    std::uint16_t ALM = 0;
    std::uint16_t SP = 0;
    std::uint16_t HC = 0;
    std::uint16_t F5 = 0;
    std::uint16_t ST = 0;
    // SEG_D
    std::uint16_t F = 0;
    std::uint16_t UR = 0;
    std::uint16_t SMD = 0;
    std::uint16_t F2 = 0;
    std::uint16_t D = 0;
    std::uint16_t T = 0;
    std::uint16_t WID = 0;
    std::uint16_t STATUS = 0;
    std::uint16_t U0 = 0;
    // SEG_B
    std::uint16_t URC = 0;
    // CRC words as stored in flash, and as computed over the words read.
    std::uint16_t CRC_B = 0;
    std::uint16_t CRC_C = 0;
    std::uint16_t CRC_D = 0;
    std::uint16_t calc_CRC_B = 0;
    std::uint16_t calc_CRC_C = 0;
    std::uint16_t calc_CRC_D = 0;

    KRV58_config_status status;

    bool operator==(const KRV58_flash_config&) const = default;
};

// A segment as 32 words in memory order (each word little-endian in flash).
using Segment_image = std::array<std::uint16_t, krv58::segment_words>;

// Where a segment's CRC word sits: right behind the bytes it covers. 0 for any
// other base (SEG_A and the backup segment carry no CRC).
constexpr std::uint16_t crc_address_of(std::uint16_t base)
{
    switch (base) {
    case krv58::SEG_D: return krv58::address::CRC_D;
    case krv58::SEG_C: return krv58::address::CRC_C;
    case krv58::SEG_B: return krv58::address::CRC_B;
    default: return 0;
    }
}
constexpr std::size_t crc_covered_bytes(std::uint16_t base)
{
    const std::uint16_t crc = crc_address_of(base);
    return crc ? std::size_t(crc - base) : 0;
}

// CRC-16/CCITT-FALSE over the first covered_bytes of an image, low byte of each word first.
std::uint16_t image_crc(const Segment_image& image, std::size_t covered_bytes);

// The image a write puts into an erased segment: 0xFFFF everywhere, the fields from
// word 0 on, the CRC over the covered bytes at its word. Also the rebuild used to
// verify the words of a read. An unknown base gives the fields without a CRC.
Segment_image build_segment_image(std::uint16_t base, std::span<const std::uint16_t> fields);

// SEG_C fields in word order: F3, A1, A2, F4, ANS, ALM, SP, HC, F5, ST.
std::array<std::uint16_t, 10> SEG_C_fields(const KRV58_flash_config& config);
// SEG_D fields in word order: F, UR, SMD, F2, D, T, WID, STATUS, U0.
std::array<std::uint16_t, 9> SEG_D_fields(const KRV58_flash_config& config);

Segment_image build_SEG_C_image(const KRV58_flash_config& config);
Segment_image build_SEG_D_image(const KRV58_flash_config& config);
Segment_image build_SEG_B_image(std::uint16_t URC);

} // namespace kw
