#pragma once
#include <cstddef>
#include <cstdint>

namespace kw {

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial 0xFFFF, MSB first, no reflection,
// no final XOR. Guards each configuration segment in the detector's flash.
inline constexpr std::uint16_t crc16_ccitt_false_init = 0xFFFF;

std::uint16_t crc16_ccitt_false(const std::uint8_t* data, std::size_t length,
                                std::uint16_t crc = crc16_ccitt_false_init);

// One byte of the same CRC, for callers that feed words byte by byte.
constexpr std::uint16_t crc16_ccitt_false_byte(std::uint16_t crc, std::uint8_t byte)
{
    std::uint16_t x = std::uint16_t((crc >> 8) ^ byte);
    x = std::uint16_t(x ^ (x >> 4));
    return std::uint16_t((crc << 8) ^ (x << 12) ^ (x << 5) ^ x);
}

} // namespace kw
