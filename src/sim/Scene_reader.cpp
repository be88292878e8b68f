/*
 * Checks scene JSON values one at a time: each check returns true on success, or records a message
 * through fail and returns false. Only the first failure is kept in the caller's error string, so
 * callers can chain checks and read a single located message at the end. join builds the dotted
 * path that callers pass as where.
 */
#include "sim/Scene_reader.hpp"

#include <algorithm>
#include <cstring>

namespace kw {

bool Scene_reader::fail(const std::string& where, const std::string& what)
{
    // Later failures still return false but leave the first message in place; an empty where is
    // reported as "scene".
    if (error_.empty())
        error_ = (where.empty() ? std::string("scene") : where) + ": " + what;
    return false;
}

std::string Scene_reader::join(const std::string& where, const std::string& key)
{
    // For example, join("", "dongle") gives "dongle", and join("dongle", "line[1]") gives
    // "dongle.line[1]".
    return where.empty() ? key : where + "." + key;
}

bool Scene_reader::object(const nlohmann::json& value, const std::string& where,
                          std::initializer_list<const char*> allowed)
{
    if (!value.is_object())
        return fail(where, "expected an object");
    // Each key is matched against the allowed list and the first unknown key fails. Allowed keys
    // are not required to be present, and their values are not checked here.
    for (const auto& item : value.items()) {
        const bool known = std::any_of(allowed.begin(), allowed.end(),
                                       [&](const char* k) { return item.key() == k; });
        if (!known)
            return fail(where, "unknown key \"" + item.key() + "\"");
    }
    return true;
}

bool Scene_reader::boolean(const nlohmann::json& value, const std::string& where, bool& out)
{
    if (!value.is_boolean())
        return fail(where, "expected true or false");
    out = value.get<bool>();
    return true;
}

bool Scene_reader::unsigned_int(const nlohmann::json& value, const std::string& where, std::uint64_t max,
                                std::uint64_t& out)
{
    // A signed integer is accepted only when it is not negative, so the unsigned conversion cannot
    // wrap: -1 fails, and so does any floating value such as 2.0. out is written before the range
    // test, so with max 255 the value 300 leaves out at 300 and still fails.
    if (value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
        out = value.get<std::uint64_t>();
        if (out <= max)
            return true;
    }
    return fail(where, "expected a whole number from 0 to " + std::to_string(max));
}

bool Scene_reader::probability(const nlohmann::json& value, const std::string& where, double& out)
{
    if (value.is_number()) {
        out = value.get<double>();
        // NaN fails both comparisons and is rejected; 0 and 1 themselves pass. out is overwritten
        // even on failure.
        if (out >= 0.0 && out <= 1.0)
            return true;
    }
    return fail(where, "expected a probability from 0 to 1");
}

bool Scene_reader::text(const nlohmann::json& value, const std::string& where, std::string& out)
{
    if (!value.is_string())
        return fail(where, "expected a text");
    out = value.get<std::string>();
    return true;
}

} // namespace kw
