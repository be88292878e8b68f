/*
 * Turns a parsed Scene into shared device models, registers them on the platform, and returns them
 * in Scene_devices so tests can reach each model. The dongle part always yields two dongles. "B"
 * carries the detector or line and the loop module, while "A" carries neither. The panel part
 * builds one detector per loop address and hands them to make_panel_device.
 */
#include "sim/Scene.hpp"

namespace kw {

namespace {

void build_dongle(const Scene_dongle& scene, Sim_platform& platform, Scene_devices& out)
{
    out.dongle = std::make_shared<Dongle_model>(Dongle_model::Kind::B);
    out.dongle_a = std::make_shared<Dongle_model>(Dongle_model::Kind::A);
    // A line takes precedence over a single detector; the parser rejects scenes that set both.
    if (scene.has_line) {
        for (const auto& setup : scene.line)
            out.line.push_back(std::make_shared<Detector_model>(setup));
        // The line's plug and gap schedule starts at the platform clock's current time.
        out.dongle->set_line(out.line, platform.clock().now_us(), scene.plugged_ms, scene.gap_ms);
    } else if (scene.detector) {
        out.detector = std::make_shared<Detector_model>(*scene.detector);
        out.dongle->attach_detector(out.detector);
    }
    if (scene.loop_module) {
        out.loop_module = std::make_shared<Loop_module_model>(*scene.loop_module);
        out.dongle->attach_loop_module(out.loop_module);
    }
    out.dongle->set_open_error(scene.open_error);
    // Both dongles follow the same present flag, but only "B" gets the open error.
    out.dongle->set_present(scene.present);
    out.dongle_a->set_present(scene.present);
    platform.add_device(out.dongle);
    platform.add_device(out.dongle_a);
}

} // namespace

Scene_devices build_scene(const Scene& scene, Sim_platform& platform)
{
    Scene_devices out;
    if (scene.dongle)
        build_dongle(*scene.dongle, platform, out);
    if (scene.panel) {
        for (const auto& [address, setup] : scene.panel->loop)
            out.panel_loop[address] = std::make_shared<Detector_model>(setup);
        out.panel = make_panel_device(*scene.panel, out.panel_loop);
        // If make_panel_device gives nullptr, nothing is added and out.panel stays null.
        if (out.panel) {
            out.panel->set_open_error(scene.panel->open_error);
            out.panel->set_present(scene.panel->present);
            platform.add_device(out.panel);
        }
    }
    return out;
}

} // namespace kw
