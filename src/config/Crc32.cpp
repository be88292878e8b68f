/*
 * Computes CRC-32 one byte at a time, using a 256-entry table built at compile time from the
 * reflected polynomial.
 */
#include "config/Crc32.hpp"

#include <array>

namespace kw {
namespace {

constexpr std::uint32_t reflected_polynomial = 0xEDB88320u;

constexpr std::array<std::uint32_t, 256> make_table()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? (c >> 1) ^ reflected_polynomial : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr auto crc_table = make_table();

} // namespace

std::uint32_t crc32_iso_hdlc(std::span<const std::uint8_t> data)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t byte : data)
        crc = crc_table[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

} // namespace kw
