#pragma once
#include "Kestrel_process.hpp"

#include <string>

namespace kw::test {

// The default scene's detector, as JSON text, with extra keys joined in
// (e.g. R"("faults": {"ignore_writes": true})").
std::string detector_json(const std::string& extra = "");

// A scene file with the dongle holding one detector (or "null"), and no panel.
std::string dongle_scene(const Temp_folder& folder, const std::string& detector,
                         const std::string& name = "scene.json");

// Arguments that start every simulated run on the virtual clock with a scene file.
std::vector<std::string> sim_args(const std::string& scene_path, std::vector<std::string> rest);

} // namespace kw::test
