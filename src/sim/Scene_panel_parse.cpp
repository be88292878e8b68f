/*
 * Parses the "panel" part of a scene into a Scene_panel. parse_scene_panel resets the setup and
 * gives it a seed derived from the scene seed. It then reads the module's texts and revision, then
 * the fault settings, and last each loop detector keyed by its address. Each loop detector gets
 * its own stream seed and uses its loop address as factory address.
 */
#include "sim/Scene_parse.hpp"

#include <cctype>
#include <cstdint>
#include <string_view>

namespace kw {

namespace {

// Panel streams are 3 for the module and 2000 + address for loop detectors, so addresses 0..99 use
// 2000..2099, apart from the dongle's streams.
constexpr std::uint64_t stream_panel = 3;
constexpr std::uint64_t stream_panel_loop = 2000;

bool parse_loop_key(const std::string& key, int& address)
{
    // One or two decimal digits give 0..99. "07" and "7" both give 7.
    if (key.empty() || key.size() > 2)
        return false;
    for (char c : key)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    address = std::stoi(key);
    return true;
}

bool is_revision(const std::string& text)
{
    if (text.size() != 4)
        return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// "refuse": {"v": 2}: one command letter of the module per key, the frame's count from 1.
bool parse_refusals(const nlohmann::json& value, const std::string& where, Scene_reader& r,
                    std::map<char, std::uint64_t>& refuse)
{
    // The only letters accepted as refusal keys. Any other key, or one longer than a character, is
    // an error.
    constexpr std::string_view letters = "pqrstv";
    if (!value.is_object())
        return r.fail(where, "expected an object of \"letter\": n");
    for (const auto& [key, n] : value.items()) {
        const std::string item = Scene_reader::join(where, key);
        if (key.size() != 1 || letters.find(key[0]) == std::string_view::npos)
            return r.fail(item, "expected one of the module's command letters p, q, r, s, t, v");
        std::uint64_t count = 0;
        if (!r.unsigned_int(n, item, UINT32_MAX, count))
            return false;
        // Counts start at 1, so 0 is rejected rather than taken to mean "never".
        if (count == 0)
            return r.fail(item, "frames count from 1");
        refuse[key[0]] = count;
    }
    return true;
}

bool parse_panel_faults(const nlohmann::json& value, const std::string& where, Scene_reader& r,
                        Scene_panel_faults& f)
{
    if (!r.object(value, where, {"no_answer", "bad_crc", "wrong_letter", "reply_aa", "refuse"}))
        return false;
    // "refuse" is read before the probabilities. The && chain below stops at the first probability
    // that fails.
    if (value.contains("refuse") && !parse_refusals(value["refuse"], Scene_reader::join(where, "refuse"), r,
                                                    f.refuse))
        return false;
    const auto at = [&](const char* key) { return Scene_reader::join(where, key); };
    return (!value.contains("no_answer") || r.probability(value["no_answer"], at("no_answer"), f.no_answer)) &&
           (!value.contains("bad_crc") || r.probability(value["bad_crc"], at("bad_crc"), f.bad_crc)) &&
           (!value.contains("wrong_letter") ||
            r.probability(value["wrong_letter"], at("wrong_letter"), f.wrong_letter)) &&
           (!value.contains("reply_aa") || r.probability(value["reply_aa"], at("reply_aa"), f.reply_aa));
}

} // namespace

bool parse_scene_panel(const nlohmann::json& value, const std::string& where, std::uint64_t scene_seed,
                       Scene_reader& r, Scene_panel& p)
{
    p = Scene_panel{};
    // The module's own seed comes from stream 3. The loop detectors below derive theirs from
    // scene_seed directly, not from p.seed.
    p.seed = scene_stream_seed(scene_seed, stream_panel);
    if (!r.object(value, where,
                  {"present", "open_error", "password", "manufacturer", "product", "revision", "loop", "faults"}))
        return false;
    const auto at = [&](const char* key) { return Scene_reader::join(where, key); };
    if (value.contains("present") && !r.boolean(value["present"], at("present"), p.present))
        return false;
    if (value.contains("open_error") && !r.text(value["open_error"], at("open_error"), p.open_error))
        return false;
    if (value.contains("password") && !r.text(value["password"], at("password"), p.password))
        return false;
    if (value.contains("manufacturer") && !r.text(value["manufacturer"], at("manufacturer"), p.manufacturer))
        return false;
    if (value.contains("product") && !r.text(value["product"], at("product"), p.product))
        return false;
    if (value.contains("revision")) {
        if (!r.text(value["revision"], at("revision"), p.revision))
            return false;
        // The text is stored before the check, but a failure returns false anyway. For example,
        // "01G0" is rejected.
        if (!is_revision(p.revision))
            return r.fail(at("revision"), "expected four hexadecimal digits such as \"0100\"");
    }
    if (value.contains("faults") && !parse_panel_faults(value["faults"], at("faults"), r, p.faults))
        return false;
    if (value.contains("loop")) {
        const auto& loop = value["loop"];
        if (!loop.is_object())
            return r.fail(at("loop"), "expected an object of \"address\": detector");
        for (const auto& [key, detector] : loop.items()) {
            const std::string item = at("loop") + "[\"" + key + "\"]";
            int address = 0;
            if (!parse_loop_key(key, address))
                return r.fail(item, "expected a loop address from 0 to 99");
            // Each detector is parsed straight into p.loop[address], and parse_scene_detector
            // resets it first. So when "7" and "07" both appear, whichever is processed later
            // replaces the other instead of merging. The address is at most 99, so it fits the
            // byte-sized factory address.
            if (!parse_scene_detector(detector, item,
                                      scene_stream_seed(scene_seed, stream_panel_loop + std::uint64_t(address)),
                                      std::uint8_t(address), r, p.loop[address]))
                return false;
        }
    }
    return true;
}

} // namespace kw
