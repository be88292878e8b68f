#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace kw {

// Command codes carried in byte 1 of a detector frame.
namespace detector_command {
inline constexpr std::uint8_t read_two_words = 0xBB;
inline constexpr std::uint8_t write_two_words = 0xAA;
inline constexpr std::uint8_t erase = 0xDD;
inline constexpr std::uint8_t read_value = 0xE1;
inline constexpr std::uint8_t get_info = 0x55;
inline constexpr std::uint8_t irq_write = 0xCC;
inline constexpr std::uint8_t crc_rejected = 0xCE; // reply: the request arrived corrupted
inline constexpr std::uint8_t get_info_marker = 0x85; // reply byte 2 of get_info
} // namespace detector_command

inline constexpr std::size_t detector_frame_size = 9;

// CRC-8/MAXIM (Dallas 1-Wire): reflected polynomial 0x8C, initial 0, no final XOR.
std::uint8_t crc8_maxim(const std::uint8_t* data, std::size_t length);

// The nine-byte frame both roads carry: address, command, three little-endian
// 16-bit operands, CRC-8 of the first eight bytes.
struct Detector_frame {
    std::array<std::uint8_t, detector_frame_size> bytes{};

    static Detector_frame make(std::uint8_t address, std::uint8_t command, std::uint16_t operand,
                               std::uint16_t word1 = 0, std::uint16_t word2 = 0);
    static Detector_frame from(const std::uint8_t* data); // copies nine bytes

    std::uint8_t address() const { return bytes[0]; }
    std::uint8_t command() const { return bytes[1]; }
    std::uint16_t operand() const { return std::uint16_t(bytes[2] | bytes[3] << 8); }
    std::uint16_t word1() const { return std::uint16_t(bytes[4] | bytes[5] << 8); }
    std::uint16_t word2() const { return std::uint16_t(bytes[6] | bytes[7] << 8); }
    std::uint8_t crc() const { return bytes[8]; }
    bool crc_ok() const { return crc8_maxim(bytes.data(), 8) == bytes[8]; }
};

} // namespace kw
