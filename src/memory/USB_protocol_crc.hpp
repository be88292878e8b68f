#pragma once
#include <cstddef>
#include <cstdint>

namespace kw {

// CRC-16/ARC of the panel module's frames: reflected polynomial 0xA001, initial 0,
// no final XOR, one table look-up per byte. Check value over "123456789": 0xBB3D.
std::uint16_t crc16_arc(const std::uint8_t* data, std::size_t length);

} // namespace kw
