/*
 * Folds a buffer into the CRC byte by byte; passing a previous result chains chunks.
 */
#include "config/Segment_crc.hpp"

namespace kw {

std::uint16_t crc16_ccitt_false(const std::uint8_t* data, std::size_t length, std::uint16_t crc)
{
    for (std::size_t i = 0; i < length; ++i)
        crc = crc16_ccitt_false_byte(crc, data[i]);
    return crc;
}

} // namespace kw
