#include "config/KRV58_procedures.hpp"

#include <cstdio>
#include <ostream>

namespace kw {
namespace {

constexpr std::size_t UR_word = 1; // word of UR in SEG_D

std::string hex(std::uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%x", unsigned(value));
    return text;
}

constexpr std::uint16_t pair_address(std::uint16_t base, std::size_t pair)
{
    return std::uint16_t(base + 4 * pair);
}

} // namespace

void KRV58_procedures::trace(const std::string& text)
{
    if (trace_)
        *trace_ << text << std::flush;
}

void KRV58_procedures::trace_words(const Segment_image& words)
{
    std::string line;
    for (std::uint16_t w : words)
        line += hex(w) + " ";
    trace(line);
}

bool KRV58_procedures::read_UR_segment(Segment_image& words)
{
    for (std::size_t pair = 0; pair < krv58::segment_pairs; ++pair) {
        ++progress_position_;
        std::uint16_t w1 = 0, w2 = 0;
        if (read_pair_with_retries(pair_address(krv58::SEG_D, pair), w1, w2, UR_attempts) != OK) {
            trace("Segment read ERROR\n");
            return false;
        }
        words[2 * pair] = w1;
        words[2 * pair + 1] = w2;
    }
    trace_words(words);
    trace("Segment read OK\n");
    return true;
}

bool KRV58_procedures::erase_UR_segment(const char* what, std::uint16_t base)
{
    trace(std::string(what) + ", address = " + std::to_string(base));
    for (int attempt = 0; attempt < UR_attempts; ++attempt) {
        ++progress_position_;
        if (memory_->erase_sector(base) == OK) {
            trace(" OK\n");
            return true;
        }
    }
    trace("\nSegment erase ERROR\n");
    return false;
}

bool KRV58_procedures::write_UR_segment(std::uint16_t base, const Segment_image& image)
{
    for (std::size_t pair = 0; pair < krv58::segment_pairs; ++pair) {
        ++progress_position_;
        if (!write_pair_with_retries(pair_address(base, pair), image[2 * pair], image[2 * pair + 1],
                                     UR_attempts)) {
            trace("Segment write ERROR\n");
            return false;
        }
    }
    trace_words(image);
    trace("Segment write OK\n");
    return true;
}

// The detector acknowledges each write before its flash has taken it; only a read
// back shows a segment that did not take the words.
bool KRV58_procedures::verify_UR_segment(std::uint16_t base, const Segment_image& image)
{
    for (std::size_t pair = 0; pair < krv58::segment_pairs; ++pair) {
        std::uint16_t w1 = 0, w2 = 0;
        if (read_pair_with_retries(pair_address(base, pair), w1, w2, UR_attempts) != OK ||
            w1 != image[2 * pair] || w2 != image[2 * pair + 1]) {
            trace("Segment verify ERROR\n");
            return false;
        }
    }
    trace("Segment verify OK\n");
    return true;
}

int KRV58_procedures::write_UR(std::int32_t value)
{
    progress_position_ = 0;
    if (value < krv58::UR_min || value > krv58::UR_max)
        return -2;
    if (!memory_)
        return -1;
    const auto UR = std::uint16_t(value);

    trace("Starting write param procedure...\n");
    trace("Reading UR segment... ");
    ++progress_position_;
    Segment_image d{};
    if (!read_UR_segment(d))
        return -1;
    const std::size_t covered = crc_covered_bytes(krv58::SEG_D);
    trace(image_crc(d, covered) == d[covered / 2] ? "Segment CRC OK\n" : "Segment CRC ERROR!\n");

    if (!erase_UR_segment("Erase UR segment", krv58::SEG_D) ||
        !erase_UR_segment("Erase URC segment", krv58::SEG_B))
        return -1;

    trace("UR old value hex: " + hex(d[UR_word]) + "\n");
    trace("UR new value hex: " + hex(UR) + "\n");
    // The other SEG_D words stay as the detector held them.
    d[UR_word] = UR;
    d[covered / 2] = image_crc(d, covered);

    trace("Writing UR segment, address = " + std::to_string(krv58::SEG_D) + "\n");
    if (!write_UR_segment(krv58::SEG_D, d))
        return -1;

    trace("URc new value hex: " + hex(UR) + "\n");
    const Segment_image b = build_SEG_B_image(UR);
    trace("Writing segment, address = " + std::to_string(krv58::SEG_B) + "\n");
    if (!write_UR_segment(krv58::SEG_B, b))
        return -1;

    if (!verify_UR_segment(krv58::SEG_D, d) || !verify_UR_segment(krv58::SEG_B, b))
        return -1;

    return erase_backup() ? 0 : -1;
}

} // namespace kw
