#pragma once
// The oracle's own view of a detector's configuration memory, built from the
// device model's words and from the memory map alone: none of the tool's record,
// image or CRC code is used here, so a misreading in the tool shows up.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kw {
class Detector_model;
}

namespace kw::property {

using Words = std::array<std::uint16_t, 32>; // one 64-byte segment in memory order

inline constexpr std::uint16_t seg_D = 0x1000;
inline constexpr std::uint16_t seg_C = 0x1040;
inline constexpr std::uint16_t seg_B = 0x1080;
inline constexpr std::uint16_t seg_A = 0x10C0;
inline constexpr std::uint16_t backup_base = 0xFC00;
inline constexpr std::size_t backup_words = 256;
inline constexpr std::uint16_t erased = 0xFFFF;

inline constexpr std::size_t UR_word = 1;       // in SEG_D
inline constexpr std::size_t crc_D_word = 15;   // covers words 0..14
inline constexpr std::size_t crc_C_word = 15;
inline constexpr std::size_t crc_B_word = 1;    // covers word 0 (URC)
inline constexpr std::size_t SEG_D_field_words = 9; // F, UR, SMD, F2, D, T, WID, STATUS, U0
inline constexpr std::size_t SEG_C_field_words = 10;

// CRC-16/CCITT-FALSE over words taken low byte first, in its byte-wise form.
std::uint16_t crc16(const std::uint16_t* words, std::size_t count);

// The SEG_C fields, as whole words (A1, A2 with their high byte).
struct Settings {
    std::uint16_t F3 = 0, A1 = 0, A2 = 0, F4 = 0, ANS = 0, ALM = 0, SP = 0, HC = 0, F5 = 0, ST = 0;
    bool operator==(const Settings&) const = default;
    std::array<std::uint16_t, SEG_C_field_words> words() const { return {F3, A1, A2, F4, ANS, ALM, SP, HC, F5, ST}; }
};
Settings settings_of(const Words& seg_c);
std::string describe(const Settings& s);

// What a write puts into an erased segment: fields, 0xFFFF elsewhere, the CRC.
Words SEG_C_image(const Settings& s);
Words SEG_B_image(std::uint16_t UR);
// SEG_D as held with a new UR and a fresh CRC over the words as they stand.
Words SEG_D_with_UR(Words held, std::uint16_t UR);

// The CRC word matches the words it covers, as they stand in memory.
bool crc_matches_D(const Words& d);
bool crc_matches_C(const Words& c);
bool crc_matches_B(const Words& b);
// As a configuration read judges it: fields at their words, every other covered
// word taken as 0xFFFF.
bool read_accepts_D(const Words& d);
bool read_accepts_C(const Words& c);

// Settings the editor shows and writes back unchanged: every value in its range, SP
// one of the profiles, one mode bit, the alarm-current interlocks and the PWM rule
// kept, the pair of resettable-alarm bits equal.
bool canonical(const Settings& s);

// The detector's flash as its model holds it, read directly.
struct Detector_memory {
    Words D{}, C{}, B{}, A{};
    std::array<std::uint16_t, backup_words> backup{};
    std::size_t backup_erases = 0; // erase commands the backup segment received so far
    bool plugged = true;

    static Detector_memory of(const Detector_model& model);
    bool same_flash(const Detector_memory& other) const;
};

std::string hex4(std::uint16_t w);
std::string describe(const Words& w, std::size_t count = 16);

} // namespace kw::property
