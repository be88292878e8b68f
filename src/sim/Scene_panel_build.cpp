/*
 * Builds the panel device as a Panel_model over the panel setup and attaches each loop detector at
 * its loop address; the result here is never null.
 */
#include "sim/Panel_model.hpp"
#include "sim/Scene_panel.hpp"

namespace kw {

std::shared_ptr<Sim_device> make_panel_device(const Scene_panel& panel,
                                              const std::map<int, std::shared_ptr<Detector_model>>& loop)
{
    auto model = std::make_shared<Panel_model>(panel);
    for (const auto& [address, detector] : loop)
        model->attach_detector(address, detector);
    return model;
}

} // namespace kw
