#include "sim/Scene_panel.hpp"

namespace kw {

// Replaced by the panel module model once it exists.
std::shared_ptr<Sim_device> make_panel_device(const Scene_panel&,
                                              const std::map<int, std::shared_ptr<Detector_model>>&)
{
    return nullptr;
}

} // namespace kw
