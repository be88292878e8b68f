/*
 * Builds, copies and checks the nine-byte detector frames. make packs the address, the command and
 * three little-endian words, then seals them with crc8_maxim over the first eight bytes. crc_ok
 * repeats that sum on a received frame.
 */
#include "memory/Detector_frame.hpp"

#include <algorithm>

namespace kw {

// Bits are fed least significant first. For the single byte 0x01, the eight rounds go 0x8C, 0x46,
// 0x23, 0x9D, 0xC2, 0x61, 0xBC, 0x5E, so the CRC is 0x5E.
std::uint8_t crc8_maxim(const std::uint8_t* data, std::size_t length)
{
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) {
        std::uint8_t byte = data[i];
        for (int bit = 0; bit < 8; ++bit) {
            const bool mix = (crc ^ byte) & 1u;
            crc >>= 1;
            if (mix)
                crc ^= 0x8C;
            byte >>= 1;
        }
    }
    return crc;
}

Detector_frame Detector_frame::make(std::uint8_t address, std::uint8_t command, std::uint16_t operand,
                                    std::uint16_t word1, std::uint16_t word2)
{
    Detector_frame f;
    // Each word is stored low byte first, so operand 0x1234 becomes bytes 0x34, 0x12. Byte 8
    // starts at 0 and is overwritten with the CRC on the next line.
    f.bytes = {address,
               command,
               std::uint8_t(operand & 0xFF),
               std::uint8_t(operand >> 8),
               std::uint8_t(word1 & 0xFF),
               std::uint8_t(word1 >> 8),
               std::uint8_t(word2 & 0xFF),
               std::uint8_t(word2 >> 8),
               0};
    f.bytes[8] = crc8_maxim(f.bytes.data(), 8);
    return f;
}

Detector_frame Detector_frame::from(const std::uint8_t* data)
{
    Detector_frame f;
    // Exactly nine bytes are read, so data must point to at least detector_frame_size bytes. The
    // CRC is not checked here.
    std::copy_n(data, detector_frame_size, f.bytes.begin());
    return f;
}

} // namespace kw
