/*
 * Parses the detector and loop-module parts of a scene and derives per-device seeds.
 * parse_scene_detector resets a Detector_setup, stores the seed and factory address its caller
 * passes, then fills the fields whose keys are present. parse_scene_loop_module does the same for
 * address tables, options and two fault probabilities. Both report through the shared Scene_reader
 * with a path naming the key, and stop at the first problem.
 */
#include "sim/Scene_parse.hpp"

#include <cctype>

namespace kw {

// Mixes the scene seed and a stream number into a separate 64-bit seed. The same pair always gives
// the same result, which is what lets a scene replay exactly. Adding stream + 1 makes even stream
// 0 move the seed.
std::uint64_t scene_stream_seed(std::uint64_t scene_seed, std::uint64_t stream)
{
    std::uint64_t z = scene_seed + 0x9E3779B97F4A7C15ull * (stream + 1); // splitmix64
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

namespace {

bool parse_faults(const nlohmann::json& value, const std::string& where, Scene_reader& r, Detector_faults& f)
{
    if (!r.object(value, where,
                  {"no_answer", "bad_crc", "reject_ce", "wrong_echo", "unplug_after", "ignore_writes",
                   "ignore_erase", "latency_ms"}))
        return false;
    const auto at = [&](const char* key) { return Scene_reader::join(where, key); };
    // Keys are handled in the object's iteration order. Only the names listed above get a branch
    // here.
    for (const auto& [key, val] : value.items()) {
        bool ok = true;
        if (key == "no_answer")
            ok = r.probability(val, at("no_answer"), f.no_answer);
        else if (key == "bad_crc")
            ok = r.probability(val, at("bad_crc"), f.bad_crc);
        else if (key == "reject_ce")
            ok = r.probability(val, at("reject_ce"), f.reject_ce);
        else if (key == "wrong_echo")
            ok = r.probability(val, at("wrong_echo"), f.wrong_echo);
        else if (key == "unplug_after") {
            std::uint64_t n = 0;
            // A null unplug_after leaves the field as it was and ok stays true. Otherwise the
            // count must fit in 32 bits.
            if (!val.is_null() && (ok = r.unsigned_int(val, at("unplug_after"), UINT32_MAX, n)))
                f.unplug_after = n;
        } else if (key == "ignore_writes")
            ok = r.boolean(val, at("ignore_writes"), f.ignore_writes);
        else if (key == "ignore_erase")
            ok = r.boolean(val, at("ignore_erase"), f.ignore_erase);
        else if (key == "latency_ms")
            ok = r.uint_into(val, at("latency_ms"), 600000, f.latency_ms);
        if (!ok)
            return false;
    }
    // The small tolerance accepts sums that exceed 1.0 only through floating-point rounding, such
    // as four probabilities meant to add up to exactly 1.
    if (f.no_answer + f.bad_crc + f.reject_ce + f.wrong_echo > 1.0 + 1e-9)
        return r.fail(where, "the fault probabilities add up to more than 1");
    return true;
}

bool parse_base(const nlohmann::json& value, const std::string& where, Scene_reader& r, Detector_memory_base& base)
{
    std::string name;
    if (!r.text(value, where, name))
        return false;
    // Only these two exact, case-sensitive names are accepted.
    if (name == "factory")
        base = Detector_memory_base::factory;
    else if (name == "erased")
        base = Detector_memory_base::erased;
    else
        return r.fail(where, "expected \"factory\" or \"erased\", not \"" + name + "\"");
    return true;
}

bool parse_address_key(const std::string& key, std::uint16_t& address)
{
    // Hex needs a "0x" or "0X" prefix with at least one digit after it. A lone "0x" falls to the
    // decimal branch and fails there on the 'x'.
    const bool hex = key.size() > 2 && key[0] == '0' && (key[1] == 'x' || key[1] == 'X');
    const std::string digits = hex ? key.substr(2) : key;
    // At most four hex or five decimal digits, and every character is checked before stoul, so the
    // conversion neither throws nor overflows.
    if (digits.empty() || digits.size() > (hex ? 4u : 5u))
        return false;
    for (char c : digits) {
        if (hex ? !std::isxdigit(static_cast<unsigned char>(c)) : !std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    const unsigned long v = std::stoul(digits, nullptr, hex ? 16 : 10);
    // Only even addresses up to 0xFFFE pass. "0x1040" gives 4160 and is kept, "0x1041" is odd and
    // rejected, and "65535" is above the limit.
    if (v > 0xFFFE || (v & 1))
        return false;
    address = std::uint16_t(v);
    return true;
}

bool parse_memory(const nlohmann::json& value, const std::string& where, Scene_reader& r, Detector_setup& d)
{
    // A bare string is shorthand for {"base": ...} with no words.
    if (value.is_string())
        return parse_base(value, where, r, d.base);
    if (!r.object(value, where, {"base", "words"}))
        return false;
    if (value.contains("base") && !parse_base(value["base"], Scene_reader::join(where, "base"), r, d.base))
        return false;
    if (!value.contains("words"))
        return true;
    const std::string words_at = Scene_reader::join(where, "words");
    if (!value["words"].is_object())
        return r.fail(words_at, "expected an object of \"address\": [words]");
    for (const auto& [key, list] : value["words"].items()) {
        const std::string at = words_at + "[\"" + key + "\"]";
        std::uint16_t address = 0;
        if (!parse_address_key(key, address))
            return r.fail(at, "expected an even address such as \"0x1040\"");
        if (!list.is_array())
            return r.fail(at, "expected a list of words");
        // Words are appended to their address's list, so two keys naming the same address, such as
        // "0x1040" and "4160", end up in one list.
        auto& words = d.words[address];
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!r.uint_into(list[i], at + "[" + std::to_string(i) + "]", 0xFFFF, words.emplace_back()))
                return false;
    }
    return true;
}

} // namespace

bool parse_scene_detector(const nlohmann::json& value, const std::string& where, std::uint64_t seed,
                          std::uint8_t factory_address, Scene_reader& r, Detector_setup& d)
{
    // The reset means nothing from an earlier use of d survives. The passed seed and factory
    // address then stand, except that "address" can override the latter.
    d = Detector_setup{};
    d.seed = seed;
    d.factory_address = factory_address;
    if (!r.object(value, where, {"identity", "memory", "address", "wid", "dust", "temperatures", "faults"}))
        return false;
    const auto at = [&](const char* key) { return Scene_reader::join(where, key); };
    if (value.contains("identity")) {
        const auto& id = value["identity"];
        if (!id.is_array() || id.size() != 2)
            return r.fail(at("identity"), "expected [information byte, 16-bit value]");
        // The identity is a byte and a 16-bit value, each range-checked with its own index in the
        // error path.
        if (!r.uint_into(id[0], at("identity") + "[0]", 0xFF, d.info_byte) ||
            !r.uint_into(id[1], at("identity") + "[1]", 0xFFFF, d.info_value))
            return false;
    }
    if (value.contains("address") && !r.uint_into(value["address"], at("address"), 255, d.factory_address))
        return false;
    // Detectors of one firmware answer the identity request alike; W_ID tells them apart.
    if (value.contains("wid") && !r.uint_into(value["wid"], at("wid"), 0xFFFF, d.factory_wid))
        return false;
    if (value.contains("memory") && !parse_memory(value["memory"], at("memory"), r, d))
        return false;
    if (value.contains("dust") && !r.uint_into(value["dust"], at("dust"), 0xFFFF, d.dust))
        return false;
    if (value.contains("temperatures")) {
        const auto& t = value["temperatures"];
        if (!t.is_array() || t.size() != 2)
            return r.fail(at("temperatures"), "expected [T1, T2]");
        if (!r.uint_into(t[0], at("temperatures") + "[0]", 0xFFFF, d.temperatures[0]) ||
            !r.uint_into(t[1], at("temperatures") + "[1]", 0xFFFF, d.temperatures[1]))
            return false;
    }
    if (value.contains("faults") && !parse_faults(value["faults"], at("faults"), r, d.faults))
        return false;
    return true;
}

namespace {

bool parse_address_table(const nlohmann::json& value, const std::string& where, Scene_reader& r,
                         std::array<bool, 100>& flags)
{
    if (!value.is_array())
        return r.fail(where, "expected a list of loop addresses");
    // Clearing first makes a given list replace the defaults entirely. An empty list leaves no
    // address set, and a repeated address is harmless.
    flags = {};
    for (std::size_t i = 0; i < value.size(); ++i) {
        std::size_t address = 0;
        // The limit of 99 keeps every index inside the 100 flags.
        if (!r.uint_into(value[i], where + "[" + std::to_string(i) + "]", 99, address))
            return false;
        flags[address] = true;
    }
    return true;
}

} // namespace

bool parse_scene_loop_module(const nlohmann::json& value, const std::string& where, std::uint64_t seed,
                             Scene_reader& r, Loop_module_setup& m)
{
    m = Loop_module_setup{};
    m.seed = seed;
    if (!r.object(value, where, {"in_system", "present", "options", "faults"}))
        return false;
    const auto at = [&](const char* key) { return Scene_reader::join(where, key); };
    if (value.contains("in_system") && !parse_address_table(value["in_system"], at("in_system"), r, m.in_system))
        return false;
    if (value.contains("present") && !parse_address_table(value["present"], at("present"), r, m.present))
        return false;
    if (value.contains("options") && !r.uint_into(value["options"], at("options"), 0xFFFF, m.options))
        return false;
    // Only these two probabilities exist here, each parsed on its own.
    if (value.contains("faults")) {
        const auto& f = value["faults"];
        if (!r.object(f, at("faults"), {"no_answer", "wrong_echo"}))
            return false;
        if (f.contains("no_answer") &&
            !r.probability(f["no_answer"], at("faults") + ".no_answer", m.faults.no_answer))
            return false;
        if (f.contains("wrong_echo") &&
            !r.probability(f["wrong_echo"], at("faults") + ".wrong_echo", m.faults.wrong_echo))
            return false;
    }
    return true;
}

} // namespace kw
