#pragma once
// Where every fixture starts: the simulator's default scene (a dongle holding one
// factory detector and a loop module; a panel with password 1234 and three detectors
// on its loop), with the one change a test is about.
#include "sim/Scene.hpp"

#include <utility>

namespace kw::test {

template <typename Change>
Scene default_scene_with(Change&& change)
{
    Scene scene = default_scene();
    std::forward<Change>(change)(scene);
    return scene;
}

// The default scene with this detector in the dongle instead of the factory one.
inline Scene default_scene_with_detector(const Detector_setup& detector)
{
    return default_scene_with([&](Scene& scene) { scene.dongle->detector = detector; });
}

} // namespace kw::test
