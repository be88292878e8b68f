/*
 * Reads a file whole, in binary, and checksums its bytes with CRC-32/ISO-HDLC.
 */
#include "production/File_crc32.hpp"

#include <fstream>
#include <iterator>
#include <vector>

#include "config/Crc32.hpp"
#include "platform/System_calls.hpp"

namespace kw {

bool file_crc32(const std::string& path, std::uint32_t& crc)
{
    std::ifstream in(sys::path_from_text(path), std::ios::binary);
    if (!in)
        return false;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    if (in.bad())
        return false;
    // The crc argument is left untouched on both false returns.
    crc = crc32_iso_hdlc(bytes);
    return true;
}

} // namespace kw
