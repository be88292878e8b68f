#pragma once
#include "sim/Detector_model.hpp"
#include "sim/Dongle_model.hpp"
#include "sim/Loop_module_model.hpp"
#include "sim/Scene_panel.hpp"
#include "sim/Sim_platform.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

struct Scene_dongle {
    bool present = true;
    std::string open_error; // not empty: device "B" refuses to open with this system error
    std::optional<Detector_setup> detector; // plugged in for good
    bool has_line = false;                  // "line" given: detectors one after another
    std::vector<Detector_setup> line;
    std::uint32_t plugged_ms = 8000;
    std::uint32_t gap_ms = 2000;
    std::optional<Loop_module_setup> loop_module;
};

// Which devices are present and how they behave. Every random fault of every
// device is drawn from streams derived from seed, so a scene replays exactly.
struct Scene {
    std::uint64_t seed = 1;
    std::optional<Scene_dongle> dongle;
    std::optional<Scene_panel> panel;
};

// Parses a scene (JSON). Unknown keys, wrong types and out-of-range values are
// errors naming the key and where it is ("dongle.line[1].faults: unknown key
// \"no_anwser\""); invalid JSON gives the line and column.
bool parse_scene(std::string_view json_text, Scene& scene, std::string& error);
bool load_scene_file(const std::string& path, Scene& scene, std::string& error);

// The healthy scene every user starts with: a dongle with one factory-configured
// detector and a loop module, a panel module (password 1234) with a few detectors.
std::string_view default_scene_json();
Scene default_scene();

struct Scene_devices {
    std::shared_ptr<Dongle_model> dongle;   // device "B"
    std::shared_ptr<Dongle_model> dongle_a; // device "A"
    std::shared_ptr<Detector_model> detector;
    std::vector<std::shared_ptr<Detector_model>> line;
    std::shared_ptr<Loop_module_model> loop_module;
    std::shared_ptr<Sim_device> panel;
    std::map<int, std::shared_ptr<Detector_model>> panel_loop;
};

// Puts the scene's devices on the platform, in the order dongle "B", dongle "A",
// panel module. Devices the scene marks absent are added unplugged, so tests can
// plug them in later. A line of detectors starts at the clock's present time.
Scene_devices build_scene(const Scene& scene, Sim_platform& platform);

} // namespace kw
