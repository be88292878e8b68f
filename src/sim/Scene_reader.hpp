#pragma once
#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace kw {

// Typed access to scene JSON that records the first error with the place it
// occurred ("dongle.line[1].faults.no_answer: ...").
class Scene_reader {
public:
    explicit Scene_reader(std::string& error) : error_(error) {}

    bool ok() const { return error_.empty(); }
    bool fail(const std::string& where, const std::string& what);

    // The value must be an object holding only the allowed keys.
    bool object(const nlohmann::json& value, const std::string& where, std::initializer_list<const char*> allowed);
    bool boolean(const nlohmann::json& value, const std::string& where, bool& out);
    bool unsigned_int(const nlohmann::json& value, const std::string& where, std::uint64_t max, std::uint64_t& out);
    bool probability(const nlohmann::json& value, const std::string& where, double& out);
    bool text(const nlohmann::json& value, const std::string& where, std::string& out);

    template <typename T>
    bool uint_into(const nlohmann::json& value, const std::string& where, std::uint64_t max, T& out)
    {
        std::uint64_t v = 0;
        if (!unsigned_int(value, where, max, v))
            return false;
        out = T(v);
        return true;
    }

    static std::string join(const std::string& where, const std::string& key);

private:
    std::string& error_;
};

} // namespace kw
