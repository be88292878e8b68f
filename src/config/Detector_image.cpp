/*
 * Writes a detector's memory image as JSON and reads it back. image_to_json writes format,
 * version, taken, before, the detector identity and each segment present as a list of words, with
 * null for an unknown word. image_from_json checks format, version and the allowed keys, fills a
 * fresh Detector_image, and copies it over the caller's only when every part is valid. Segments
 * are found by base address. word, filled_segment and segment_crc_matches work on top of that
 * lookup.
 */
#include "config/Detector_image.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace kw {

namespace {

using Json = nlohmann::ordered_json;

struct Segment_key {
    const char* name;
    std::uint16_t base;
};
// The order in which segments are written and read: SEG_D, SEG_C, SEG_B.
constexpr std::array<Segment_key, 3> segment_keys{{
    {"SEG_D", krv58::SEG_D},
    {"SEG_C", krv58::SEG_C},
    {"SEG_B", krv58::SEG_B},
}};

constexpr std::uint64_t word_max = 0xFFFF;
constexpr std::int64_t identity_max = 0xFFFF; // info is a byte, value 16 bits

// An unknown word becomes null and a known one its number.
Json words_json(const Image_words& words)
{
    Json list = Json::array();
    for (const auto& w : words)
        list.push_back(w ? Json(*w) : Json(nullptr));
    return list;
}

// Returns false at the first key not in allowed, naming it after the where prefix. For example, an
// extra top-level "SEG_A" gives unknown key "SEG_A".
bool only_keys(const Json& object, std::initializer_list<const char*> allowed, const std::string& where,
               std::string& error)
{
    for (const auto& item : object.items()) {
        bool known = false;
        for (const char* key : allowed)
            known = known || item.key() == key;
        if (!known) {
            error = where + "unknown key \"" + item.key() + "\"";
            return false;
        }
    }
    return true;
}

bool words_from(const Json& list, const char* name, Image_words& words, std::string& error)
{
    if (!list.is_array() || list.size() != krv58::segment_words) {
        error = std::string(name) + ": not a list of " + std::to_string(krv58::segment_words) + " words";
        return false;
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        const Json& w = list[i];
        if (w.is_null()) {
            words[i].reset();
        } else if (w.is_number_unsigned() && w.get<std::uint64_t>() <= word_max) {
            words[i] = std::uint16_t(w.get<std::uint64_t>());
        } else {
            error = std::string(name) + "[" + std::to_string(i) + "]: not a word (0..65535 or null)";
            return false;
        }
    }
    return true;
}

bool identity_from(const Json& detector, Detector_image& image, std::string& error)
{
    if (!detector.is_object()) {
        error = "detector: not an object";
        return false;
    }
    if (!only_keys(detector, {"info", "value"}, "detector: ", error))
        return false;
    // info and value are each optional; one that is present must be an integer in 0..65535 and is
    // stored as an int32.
    for (auto [key, out] : {std::pair{"info", &image.info}, std::pair{"value", &image.value}}) {
        if (!detector.contains(key))
            continue;
        const Json& v = detector[key];
        if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > identity_max) {
            error = std::string("detector.") + key + ": not a number 0..65535";
            return false;
        }
        *out = std::int32_t(v.get<std::int64_t>());
    }
    return true;
}

bool text_from(const Json& object, const char* key, std::string& out, std::string& error)
{
    // A missing key leaves out unchanged and is not an error.
    if (!object.contains(key))
        return true;
    if (!object[key].is_string()) {
        error = std::string(key) + ": not a text";
        return false;
    }
    out = object[key].get<std::string>();
    return true;
}

} // namespace

// Any base other than the three segments gives nullptr.
const std::optional<Image_words>* Detector_image::segment(std::uint16_t base) const
{
    switch (base) {
    case krv58::SEG_D: return &SEG_D;
    case krv58::SEG_C: return &SEG_C;
    case krv58::SEG_B: return &SEG_B;
    default: return nullptr;
    }
}

std::optional<Image_words>* Detector_image::segment(std::uint16_t base)
{
    // Reuses the const lookup; the const_cast only removes the const that as_const added.
    return const_cast<std::optional<Image_words>*>(std::as_const(*this).segment(base));
}

std::optional<std::uint16_t> Detector_image::word(std::uint16_t address) const
{
    // The base is the address rounded down to a multiple of segment_bytes. An unknown base, an
    // absent segment or an odd address gives nothing, and address base+6 reads word index 3.
    const std::uint16_t base = std::uint16_t(address - address % krv58::segment_bytes);
    const auto* s = segment(base);
    if (!s || !*s || address % 2)
        return std::nullopt;
    return (**s)[(address - base) / 2];
}

bool Detector_image::same_memory(const Detector_image& other) const
{
    // Compares the identity and all three segments; taken and before are ignored.
    return info == other.info && value == other.value && SEG_D == other.SEG_D && SEG_C == other.SEG_C &&
           SEG_B == other.SEG_B;
}

Image_words known_words(const Segment_image& words)
{
    Image_words out;
    for (std::size_t i = 0; i < words.size(); ++i)
        out[i] = words[i];
    return out;
}

// Unknown words are filled with krv58::erased_word.
Segment_image filled_segment(const Image_words& words)
{
    Segment_image out;
    for (std::size_t i = 0; i < words.size(); ++i)
        out[i] = words[i].value_or(krv58::erased_word);
    return out;
}

// The stored CRC is the word right after the covered bytes. The check fails when covered is zero
// or that word is unknown. Otherwise the CRC of the covered bytes, with unknown words taken as
// erased_word, must equal it.
bool segment_crc_matches(std::uint16_t base, const Image_words& words)
{
    const std::size_t covered = crc_covered_bytes(base);
    if (covered == 0 || !words[covered / 2])
        return false;
    return image_crc(filled_segment(words), covered) == *words[covered / 2];
}

std::string image_to_json(const Detector_image& image)
{
    // ordered_json keeps insertion order, so keys come out as format, version, taken, before,
    // detector, then the segments present.
    Json doc{{"format", image_format_name}, {"version", image_format_version}, {"taken", image.taken},
             {"before", image.before}};
    Json detector = Json::object();
    if (image.info)
        detector["info"] = *image.info;
    if (image.value)
        detector["value"] = *image.value;
    doc["detector"] = detector;
    for (const auto& key : segment_keys)
        if (const auto& words = *image.segment(key.base))
            doc[key.name] = words_json(*words);
    // One key a line, each segment's words on the line of its key.
    std::string text = "{";
    const char* separator = "\n ";
    // Each top-level value is dumped compactly on the line of its key.
    for (const auto& item : doc.items()) {
        text += separator + Json(item.key()).dump() + ": " + item.value().dump();
        separator = ",\n ";
    }
    return text + "\n}\n";
}

bool image_from_json(std::string_view text, Detector_image& image, std::string& error)
{
    // Parsing with exceptions off marks bad text as discarded instead of throwing.
    const Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        error = "not JSON (cut short or damaged)";
        return false;
    }
    // format is checked before version and keys, so JSON that is not an image gets the format
    // error first.
    if (!doc.is_object() || !doc.contains("format") || doc["format"] != image_format_name) {
        error = std::string("not a detector image (no \"format\": \"") + image_format_name + "\")";
        return false;
    }
    if (!doc.contains("version") || doc["version"] != image_format_version) {
        error = "version: only version " + std::to_string(image_format_version) + " is known";
        return false;
    }
    if (!only_keys(doc, {"format", "version", "taken", "before", "detector", "SEG_D", "SEG_C", "SEG_B"}, "", error))
        return false;
    // Filled in a separate image that replaces the caller's only at the end, so a failure leaves
    // image as it was.
    Detector_image read;
    if (!text_from(doc, "taken", read.taken, error) || !text_from(doc, "before", read.before, error))
        return false;
    if (doc.contains("detector") && !identity_from(doc["detector"], read, error))
        return false;
    for (const auto& key : segment_keys) {
        if (!doc.contains(key.name))
            continue;
        Image_words words;
        if (!words_from(doc[key.name], key.name, words, error))
            return false;
        *read.segment(key.base) = words;
    }
    image = read;
    return true;
}

bool read_image_file(const std::filesystem::path& path, Detector_image& image, std::string& error)
{
    std::error_code ec;
    // A missing path, a folder or a device is refused before opening; the error code is not
    // reported.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path.string() + ": not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Stopping at end of file is expected; a failed stream without eof counts as unreadable.
    if (!in && !in.eof()) {
        error = path.string() + ": cannot be read";
        return false;
    }
    if (!image_from_json(text, image, error)) {
        // The path is put in front of image_from_json's message.
        error = path.string() + ": " + error;
        return false;
    }
    return true;
}

} // namespace kw
