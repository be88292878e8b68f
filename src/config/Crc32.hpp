#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace kw {

// CRC-32/ISO-HDLC (the common zip/Ethernet CRC): reflected polynomial 0xEDB88320,
// all-ones start, final complement. Check value over "123456789" is 0xCBF43926.
std::uint32_t crc32_iso_hdlc(std::span<const std::uint8_t> data);

} // namespace kw
