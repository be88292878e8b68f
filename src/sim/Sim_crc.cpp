#include "sim/Sim_crc.hpp"

#include <array>

namespace kw::sim_crc {

namespace {

// Table of the unreflected polynomial 0x31, run over bit-reversed bytes: the
// detector firmware's formulation, deliberately unlike the tool's shift loop.
std::uint8_t reverse_bits(std::uint8_t b)
{
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i))
            r |= std::uint8_t(0x80u >> i);
    return r;
}

constexpr std::array<std::uint8_t, 256> make_crc8_table()
{
    std::array<std::uint8_t, 256> table{};
    for (int n = 0; n < 256; ++n) {
        std::uint8_t c = std::uint8_t(n);
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80) ? std::uint8_t((c << 1) ^ 0x31) : std::uint8_t(c << 1);
        table[std::size_t(n)] = c;
    }
    return table;
}

constexpr auto crc8_table = make_crc8_table();

} // namespace

std::uint8_t crc8_maxim(const std::uint8_t* data, std::size_t length)
{
    std::uint8_t crc = 0; // kept bit-reversed against the table
    for (std::size_t i = 0; i < length; ++i)
        crc = crc8_table[crc ^ reverse_bits(data[i])];
    return reverse_bits(crc);
}

std::uint16_t crc16_ccitt_false(const std::uint8_t* data, std::size_t length)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= std::uint16_t(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
    }
    return crc;
}

} // namespace kw::sim_crc
