#pragma once
#include <cstdint>
#include <string>

namespace kw {

// CRC-32/ISO-HDLC of a whole file's bytes (the production log names the
// configuration file it wrote with this). False when the file cannot be read.
bool file_crc32(const std::string& path, std::uint32_t& crc);

} // namespace kw
