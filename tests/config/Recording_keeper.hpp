#pragma once
#include <string>
#include <vector>

#include "config/Image_keeper.hpp"

namespace kw::test {

// Keeps the images in memory, or refuses them with a reason.
class Recording_keeper final : public Image_keeper {
public:
    std::vector<Detector_image> kept;
    std::string refusal; // non-empty: every keep fails with it

    bool keep(Detector_image& image, std::string& where, std::string& error) override
    {
        if (!refusal.empty()) {
            error = refusal;
            return false;
        }
        image.taken = "2024-05-01T12:00:00.000Z";
        kept.push_back(image);
        where = "/kept/" + std::to_string(kept.size()) + ".json";
        return true;
    }
};

} // namespace kw::test
