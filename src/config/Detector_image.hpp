#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/KRV58_flash_config.hpp"

namespace kw {

// A segment's 32 words as far as they were read; words never read are empty.
using Image_words = std::array<std::optional<std::uint16_t>, krv58::segment_words>;

// What the program kept of a detector's memory before writing to it: the three
// configuration segments as read, and who the detector is.
struct Detector_image {
    std::string taken;  // UTC time, "2024-05-01T12:00:00.123Z"
    std::string before; // the write it was kept for: "write_config", "write_address", "write_UR", "restore"
    std::optional<std::int32_t> info; // identity from get-info
    std::optional<std::int32_t> value;
    std::optional<Image_words> SEG_D;
    std::optional<Image_words> SEG_C;
    std::optional<Image_words> SEG_B;

    const std::optional<Image_words>* segment(std::uint16_t base) const;
    std::optional<Image_words>* segment(std::uint16_t base);
    // A word of a segment held in the image, when it was read.
    std::optional<std::uint16_t> word(std::uint16_t address) const;
    // Everything but the time and the reason: the same memory of the same detector.
    bool same_memory(const Detector_image& other) const;
};

Image_words known_words(const Segment_image& words);

// The segment as it would be written back: words never read are erased (0xFFFF).
Segment_image filled_segment(const Image_words& words);
// Whether the segment's covered words (erased where never read) give its stored CRC.
// False when the CRC word itself was not read.
bool segment_crc_matches(std::uint16_t base, const Image_words& words);

// The file format, one JSON object (unknown keys are refused, so a typo does not pass):
//   {"format": "kestrelwizard-detector-image", "version": 1,
//    "taken": "2024-05-01T12:00:00.123Z", "before": "write_config",
//    "detector": {"info": 62, "value": 4660},         info and value each optional
//    "SEG_D": [32 words], "SEG_C": [32 words], "SEG_B": [32 words]}   each optional
// A word is a number 0..65535 or null when it was not read; SEG_D is the segment at
// 0x1000, SEG_C at 0x1040, SEG_B at 0x1080, words in memory order.
inline constexpr const char* image_format_name = "kestrelwizard-detector-image";
inline constexpr int image_format_version = 1;

std::string image_to_json(const Detector_image& image);
// False with the reason for text that is not such an image.
bool image_from_json(std::string_view text, Detector_image& image, std::string& error);
// False with the reason ("not a file", "cannot be read", or the format's complaint).
bool read_image_file(const std::filesystem::path& path, Detector_image& image, std::string& error);

} // namespace kw
