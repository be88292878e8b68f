/*
 * Holds the built-in healthy scene as JSON text, which default_scene_json returns and
 * default_scene parses. The panel's "loop" keys are loop addresses, and each of those detectors
 * also takes its key as factory address.
 */
#include "sim/Scene.hpp"

namespace kw {

namespace {

// Must stay within the keys and ranges the scene parser accepts, or default_scene returns an empty
// scene.
constexpr std::string_view default_scene_text = R"({
  "seed": 1,
  "dongle": {
    "present": true,
    "detector": {
      "identity": [62, 4660],
      "memory": "factory",
      "dust": 120,
      "temperatures": [400, 402]
    },
    "loop_module": {"in_system": [1, 2], "present": [1, 2, 3], "options": 5}
  },
  "panel": {
    "present": true,
    "password": "1234",
    "manufacturer": "Kestrel",
    "product": "LNK36",
    "revision": "0100",
    "loop": {
      "1": {"identity": [62, 4661], "wid": 8193, "memory": "factory", "dust": 110, "temperatures": [398, 401]},
      "5": {"identity": [62, 4662], "wid": 8194, "memory": "factory", "dust": 135, "temperatures": [405, 404]},
      "17": {"identity": [62, 4663], "wid": 8195, "memory": "factory", "dust": 128, "temperatures": [401, 399]}
    }
  }
}
)";

} // namespace

std::string_view default_scene_json() { return default_scene_text; }

} // namespace kw
