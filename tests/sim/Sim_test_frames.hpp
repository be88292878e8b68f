/*
 * Builds and takes apart the 9-byte detector frames used by the simulator tests. Each frame holds
 * an address, a command, a little-endian 16-bit operand, two 16-bit data words and a CRC-8 (Maxim)
 * over the first 8 bytes. segment_crc recomputes a segment's CRC-16 from the model's memory, for
 * comparison with a stored value.
 */
#pragma once
#include "sim/Detector_model.hpp"
#include "sim/Sim_crc.hpp"

#include <cstdint>

namespace kw::test {

inline Sim_frame request(std::uint8_t address, std::uint8_t command, std::uint16_t operand, std::uint16_t w1 = 0,
                         std::uint16_t w2 = 0)
{
    Sim_frame f{address,
                command,
                std::uint8_t(operand),
                std::uint8_t(operand >> 8),
                std::uint8_t(w1),
                std::uint8_t(w1 >> 8),
                std::uint8_t(w2),
                std::uint8_t(w2 >> 8),
                0};
    // The CRC is computed last, over bytes 0 to 7 with the placeholder zero excluded, so any
    // change to a field means calling request again.
    f[8] = sim_crc::crc8_maxim(f.data(), 8);
    return f;
}

// These read the low byte first, matching how request lays out the fields.
inline std::uint16_t op(const Sim_frame& f) { return std::uint16_t(f[2] | f[3] << 8); }
inline std::uint16_t w1(const Sim_frame& f) { return std::uint16_t(f[4] | f[5] << 8); }
inline std::uint16_t w2(const Sim_frame& f) { return std::uint16_t(f[6] | f[7] << 8); }
inline bool crc_ok(const Sim_frame& f) { return sim_crc::crc8_maxim(f.data(), 8) == f[8]; }

// CRC-16 of the covered words of a segment as they are in the model.
inline std::uint16_t segment_crc(const Detector_model& d, std::uint16_t base, std::uint16_t crc_address)
{
    // Each word adds two bytes, so the 64-byte buffer holds at most 32 words, which limits
    // crc_address minus base to 64. If crc_address is not above base, n stays 0.
    std::uint8_t bytes[64];
    std::size_t n = 0;
    for (std::uint16_t a = base; a < crc_address; a = std::uint16_t(a + 2)) {
        bytes[n++] = std::uint8_t(d.word(a));
        bytes[n++] = std::uint8_t(d.word(a) >> 8);
    }
    return sim_crc::crc16_ccitt_false(bytes, n);
}

} // namespace kw::test
