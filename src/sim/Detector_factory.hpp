#pragma once
#include <cstddef>
#include <cstdint>

namespace kw::detector_factory {

// The configuration a new KRV58 leaves the factory with. Unassigned words are
// erased flash (0xFFFF); every segment carries its CRC.

// SEG_D (0x1000)
inline constexpr std::uint16_t F = 0x00F1;
inline constexpr std::uint16_t UR = 600;
inline constexpr std::uint16_t SMD = 0x0058;
inline constexpr std::uint16_t F2 = 0x0003;
inline constexpr std::uint16_t D = 0x5A2C;
inline constexpr std::uint16_t T = 0x0C1E;
inline constexpr std::uint16_t WID = 0x1234;
inline constexpr std::uint16_t STATUS = 0x0001;
inline constexpr std::uint16_t U0 = 100;

// SEG_C (0x1040): blink, WEL primary address, dirt and fault signalling,
// dust auto-compensation, ROP input unused; mode A with event recording.
inline constexpr std::uint16_t F3 = 0x4E21;
inline constexpr std::uint16_t A1 = 1; // replaced by Detector_setup::factory_address
inline constexpr std::uint16_t A2 = 2;
inline constexpr std::uint16_t F4 = 0x0A00;
inline constexpr std::uint16_t ANS = 10;
inline constexpr std::uint16_t ALM = 50;
inline constexpr std::uint16_t SP = 100;
inline constexpr std::uint16_t HC = 3;
inline constexpr std::uint16_t F5 = 0x0000;
inline constexpr std::uint16_t ST = 10;

// SEG_B (0x1080)
inline constexpr std::uint16_t URC = 600;

// Calibration words the MSP430 keeps in SEG_A (0x10C0), never to be touched.
inline constexpr std::uint16_t seg_a_calibration = 0x8F86;

inline constexpr std::uint16_t info_memory_base = 0x1000;
inline constexpr std::size_t info_memory_size = 0x100;

// Fills the information memory (0x1000-0x10FF) with the factory configuration,
// A1 = address, each segment's CRC computed over its words as they stand.
void fill_info_memory(std::uint8_t* info, std::uint8_t address, std::uint16_t wid = WID);

} // namespace kw::detector_factory
