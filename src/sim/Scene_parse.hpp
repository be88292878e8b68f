#pragma once
#include "sim/Detector_model.hpp"
#include "sim/Loop_module_model.hpp"
#include "sim/Scene_panel.hpp"
#include "sim/Scene_reader.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace kw {

// Independent fault streams for each device of a scene, derived from its seed.
std::uint64_t scene_stream_seed(std::uint64_t scene_seed, std::uint64_t stream);

// DETECTOR objects of a scene; factory_address is the A1 of a factory image.
bool parse_scene_detector(const nlohmann::json& value, const std::string& where, std::uint64_t seed,
                          std::uint8_t factory_address, Scene_reader& reader, Detector_setup& out);
bool parse_scene_loop_module(const nlohmann::json& value, const std::string& where, std::uint64_t seed,
                             Scene_reader& reader, Loop_module_setup& out);
bool parse_scene_panel(const nlohmann::json& value, const std::string& where, std::uint64_t scene_seed,
                       Scene_reader& reader, Scene_panel& out);

} // namespace kw
