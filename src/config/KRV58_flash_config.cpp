/*
 * Builds the 32-word images of the flash segments and their CRC-16/CCITT-FALSE words. image_crc
 * feeds the bytes in flash order. build_segment_image starts from an erased image, lays the fields
 * in from word 0 and stores the CRC at the word just past the covered bytes. The per-segment
 * builders differ only in the field arrays they pass.
 */
#include "config/KRV58_flash_config.hpp"

namespace kw {

std::uint16_t image_crc(const Segment_image& image, std::size_t covered_bytes)
{
    // Clamped so the loop never reads past the 64 bytes of the image.
    if (covered_bytes > krv58::segment_bytes)
        covered_bytes = krv58::segment_bytes;
    std::uint16_t crc = crc16_ccitt_false_init;
    for (std::size_t i = 0; i < covered_bytes; ++i) {
        // Byte i comes from word i/2, with the low byte first, e.g. word 0x1234 gives 0x34 then
        // 0x12.
        const std::uint16_t word = image[i / 2];
        const auto byte = std::uint8_t(i % 2 == 0 ? word & 0xFF : word >> 8);
        crc = crc16_ccitt_false_byte(crc, byte);
    }
    return crc;
}

Segment_image build_segment_image(std::uint16_t base, std::span<const std::uint16_t> fields)
{
    Segment_image image;
    image.fill(krv58::erased_word);
    // Fields beyond the image's 32 words are dropped, and unused words stay 0xFFFF.
    for (std::size_t i = 0; i < fields.size() && i < image.size(); ++i)
        image[i] = fields[i];
    // SEG_C and SEG_D cover 30 bytes, so the CRC lands in word 15. SEG_B covers 2 bytes, so its
    // CRC in word 1 guards URC only.
    const std::size_t covered = crc_covered_bytes(base);
    if (covered != 0)
        image[covered / 2] = image_crc(image, covered);
    return image;
}

std::array<std::uint16_t, 10> SEG_C_fields(const KRV58_flash_config& c)
{
    // A1 and A2 are single bytes, so they widen into the low byte of their word with a zero high
    // byte.
    return {c.F3, c.A1, c.A2, c.F4, c.ANS, c.ALM, c.SP, c.HC, c.F5, c.ST};
}

std::array<std::uint16_t, 9> SEG_D_fields(const KRV58_flash_config& c)
{
    return {c.F, c.UR, c.SMD, c.F2, c.D, c.T, c.WID, c.STATUS, c.U0};
}

Segment_image build_SEG_C_image(const KRV58_flash_config& config)
{
    const auto fields = SEG_C_fields(config);
    return build_segment_image(krv58::SEG_C, fields);
}

Segment_image build_SEG_D_image(const KRV58_flash_config& config)
{
    const auto fields = SEG_D_fields(config);
    return build_segment_image(krv58::SEG_D, fields);
}

Segment_image build_SEG_B_image(std::uint16_t URC)
{
    const std::array<std::uint16_t, 1> fields{URC};
    return build_segment_image(krv58::SEG_B, fields);
}

} // namespace kw
