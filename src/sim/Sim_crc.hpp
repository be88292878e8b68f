#pragma once
#include <cstddef>
#include <cstdint>

namespace kw::sim_crc {

// The device models' own checksums, written from the firmware side so that a
// mistake in the tool's checksums cannot be mirrored here.

// CRC-8/MAXIM: the Dallas 1-Wire CRC of every detector frame.
std::uint8_t crc8_maxim(const std::uint8_t* data, std::size_t length);

// CRC-16/CCITT-FALSE: the CRC word closing each configuration segment.
std::uint16_t crc16_ccitt_false(const std::uint8_t* data, std::size_t length);

} // namespace kw::sim_crc
