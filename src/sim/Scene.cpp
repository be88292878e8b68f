/*
 * Turns scene JSON text into a Scene. parse_scene reads the top-level keys, hands "dongle" to
 * parse_dongle and "panel" to parse_scene_panel, and gives each nested device a seed derived from
 * the scene seed and a fixed stream number. All errors go through one Scene_reader that writes
 * into the caller's error string, and the first failure ends the parse. load_scene_file feeds a
 * whole file to parse_scene, and default_scene parses the built-in default text.
 */
#include "sim/Scene.hpp"
#include "platform/System_calls.hpp"

#include "sim/Scene_parse.hpp"

#include <fstream>
#include <sstream>

namespace kw {

namespace {

// Fault streams of the devices of one scene.
constexpr std::uint64_t stream_dongle_detector = 1;
constexpr std::uint64_t stream_loop_module = 2;
constexpr std::uint64_t stream_line = 1000;

bool parse_dongle(const nlohmann::json& value, std::uint64_t seed, Scene_reader& r, Scene_dongle& d)
{
    const std::string where = "dongle";
    if (!r.object(value, where, {"present", "open_error", "detector", "line", "plugged_ms", "gap_ms", "loop_module"}))
        return false;
    const auto at = [&](const char* key) { return Scene_reader::join(where, key); };
    if (value.contains("present") && !r.boolean(value["present"], at("present"), d.present))
        return false;
    if (value.contains("open_error") && !r.text(value["open_error"], at("open_error"), d.open_error))
        return false;
    // A null "detector" counts as absent, so it does not clash with "line" below.
    if (value.contains("detector") && !value["detector"].is_null()) {
        Detector_setup setup;
        if (!parse_scene_detector(value["detector"], at("detector"), scene_stream_seed(seed, stream_dongle_detector),
                                  1, r, setup))
            return false;
        d.detector = setup;
    }
    if (value.contains("line")) {
        const auto& line = value["line"];
        if (!line.is_array())
            return r.fail(at("line"), "expected a list of detectors");
        // "detector" is parsed before "line", so this check sees it whatever the key order in the
        // JSON.
        if (d.detector)
            return r.fail(at("line"), "give either \"detector\" or \"line\", not both");
        // has_line is set even for an empty list, which then still needs plugged_ms of at least 1.
        d.has_line = true;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const std::string item = at("line") + "[" + std::to_string(i) + "]";
            // Every line detector is given 1 as its factory address, and each one gets its own
            // stream.
            if (!parse_scene_detector(line[i], item, scene_stream_seed(seed, stream_line + i), 1, r,
                                      d.line.emplace_back()))
                return false;
        }
    }
    if (value.contains("plugged_ms") && !r.uint_into(value["plugged_ms"], at("plugged_ms"), 86400000, d.plugged_ms))
        return false;
    if (value.contains("gap_ms") && !r.uint_into(value["gap_ms"], at("gap_ms"), 86400000, d.gap_ms))
        return false;
    // Checked only after both durations are read. With the default of 8000 it fails only for an
    // explicit 0.
    if (d.has_line && d.plugged_ms == 0)
        return r.fail(at("plugged_ms"), "a detector of the line must stay plugged for at least 1 ms");
    if (value.contains("loop_module") && !value["loop_module"].is_null()) {
        Loop_module_setup module;
        if (!parse_scene_loop_module(value["loop_module"], at("loop_module"),
                                     scene_stream_seed(seed, stream_loop_module), r, module))
            return false;
        d.loop_module = module;
    }
    return true;
}

std::string without_exception_prefix(const std::string& what)
{
    const auto end = what.find("] ");
    return what.rfind("[json.exception", 0) == 0 && end != std::string::npos ? what.substr(end + 2) : what;
}

} // namespace

bool parse_scene(std::string_view json_text, Scene& scene, std::string& error)
{
    error.clear();
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(json_text.begin(), json_text.end(), nullptr, true, true);
    } catch (const nlohmann::json::parse_error& e) {
        error = "scene: invalid JSON: " + without_exception_prefix(e.what());
        return false;
    }
    // Everything is built into result and assigned to scene only at the end, so a failed parse
    // leaves the caller's scene untouched.
    Scene result;
    Scene_reader r(error);
    if (!r.object(root, "", {"seed", "dongle", "panel"}))
        return false;
    // The seed is read before the devices because both derive their stream seeds from result.seed.
    // Without a "seed" key the default 1 is used.
    if (root.contains("seed") && !r.unsigned_int(root["seed"], "seed", UINT64_MAX, result.seed))
        return false;
    if (root.contains("dongle") && !root["dongle"].is_null()) {
        Scene_dongle dongle;
        if (!parse_dongle(root["dongle"], result.seed, r, dongle))
            return false;
        result.dongle = std::move(dongle);
    }
    if (root.contains("panel") && !root["panel"].is_null()) {
        Scene_panel panel;
        if (!parse_scene_panel(root["panel"], "panel", result.seed, r, panel))
            return false;
        result.panel = std::move(panel);
    }
    scene = std::move(result);
    return true;
}

bool load_scene_file(const std::string& path, Scene& scene, std::string& error)
{
    std::ifstream in(sys::path_from_text(path), std::ios::binary);
    if (!in) {
        error = "cannot read scene file " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The message from parse_scene is prefixed with the path, so the user learns which file
    // failed.
    if (!parse_scene(text.str(), scene, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

Scene default_scene()
{
    Scene scene;
    std::string error;
    // The error text is discarded. If the text ever failed to parse, scene would stay
    // default-constructed: seed 1, no dongle, no panel.
    parse_scene(default_scene_json(), scene, error); // covered by a test
    return scene;
}

} // namespace kw
