/*
 * Computes the CRC-16/ARC of a byte range with a 256-entry table built at compile time.
 */
#include "memory/USB_protocol_crc.hpp"

#include <array>

namespace kw {

namespace {

constexpr std::uint16_t arc_polynomial_reflected = 0xA001;

constexpr std::array<std::uint16_t, 256> make_arc_table()
{
    std::array<std::uint16_t, 256> table{};
    // Each entry is one byte run through eight shift-and-XOR steps, so the loop below needs one
    // lookup per byte.
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t crc = std::uint16_t(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? std::uint16_t((crc >> 1) ^ arc_polynomial_reflected) : std::uint16_t(crc >> 1);
        table[i] = crc;
    }
    return table;
}

constexpr auto arc_table = make_arc_table();

} // namespace

std::uint16_t crc16_arc(const std::uint8_t* data, std::size_t length)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < length; ++i)
        crc = std::uint16_t(arc_table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}

} // namespace kw
