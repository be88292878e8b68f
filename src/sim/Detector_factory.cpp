/*
 * Lays out a new detector's information memory: erased flash everywhere, the factory words written
 * low byte first at their absolute addresses, and a CRC behind each of three segments computed
 * over their bytes as they then stand.
 */
#include "sim/Detector_factory.hpp"

#include "sim/Sim_crc.hpp"

#include <algorithm>
#include <initializer_list>

namespace kw::detector_factory {

namespace {

void put(std::uint8_t* info, std::uint16_t address, std::uint16_t value)
{
    const std::size_t at = address - info_memory_base;
    info[at] = std::uint8_t(value & 0xFF);
    info[at + 1] = std::uint8_t(value >> 8);
}

void put_all(std::uint8_t* info, std::uint16_t base, std::initializer_list<std::uint16_t> words)
{
    for (std::uint16_t w : words) {
        put(info, base, w);
        base = std::uint16_t(base + 2);
    }
}

// The CRC word sits right behind the bytes it covers.
void close_segment(std::uint8_t* info, std::uint16_t base, std::uint16_t crc_address)
{
    const std::uint8_t* from = info + (base - info_memory_base);
    // The CRC covers every byte from base up to the CRC word, erased gaps included: 0x101E -
    // 0x1000 gives 30 bytes for SEG_D.
    put(info, crc_address, sim_crc::crc16_ccitt_false(from, std::size_t(crc_address - base)));
}

} // namespace

void fill_info_memory(std::uint8_t* info, std::uint8_t address, std::uint16_t wid)
{
    std::fill(info, info + info_memory_size, std::uint8_t(0xFF));
    put_all(info, 0x1000, {F, UR, SMD, F2, D, T, wid, STATUS, U0});
    close_segment(info, 0x1000, 0x101E);
    put_all(info, 0x1040, {F3, address, A2, F4, ANS, ALM, SP, HC, F5, ST});
    close_segment(info, 0x1040, 0x105E);
    put(info, 0x1080, URC);
    close_segment(info, 0x1080, 0x1082);
    // These words get no CRC.
    put_all(info, 0x10F8, {seg_a_calibration, 0x1E8C, 0x8DBE, 0x8E9F});
}

} // namespace kw::detector_factory
