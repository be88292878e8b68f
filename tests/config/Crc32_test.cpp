/*
 * Checks crc32_iso_hdlc against fixed results for the standard check string, empty input, a
 * pangram and 32 zero bytes, reading text characters as bytes.
 */
#include "config/Crc32.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace kw {
namespace {

std::uint32_t crc_of(std::string_view text)
{
    return crc32_iso_hdlc({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(Crc32IsoHdlc, KnownValues)
{
    EXPECT_EQ(crc_of("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc_of(""), 0x00000000u);
    EXPECT_EQ(crc_of("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    const std::array<std::uint8_t, 32> zeros{};
    EXPECT_EQ(crc32_iso_hdlc(zeros), 0x190A55ADu);
}

} // namespace
} // namespace kw
