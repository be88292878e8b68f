#pragma once
#include "config/Detector_image.hpp"
#include "config/Detector_session.hpp"
#include "history/Visit.hpp"

#include <optional>
#include <string>

namespace kw {

// Which road a visit went by.
struct Visit_road {
    std::string road = road_dongle;
    std::optional<int> loop_address;
};

// The words a visit keeps of the detector (identity, production identifier, U0, UR,
// URC, CRCs) from an image as read; the image itself as its JSON text.
void put_image(Visit& visit, const Detector_image& image);

// A configuration read, with what was read beside it (either may be null).
Visit read_visit(Detector_session& session, const Visit_road& road, bool ok, const Temperature_reading* t,
                 const Dirt_reading* dirt);

// A write attempt: the memory as read before it, and after a verified write the
// segments as they now stand.
Visit write_visit(Detector_session& session, const Visit_road& road, const char* kind,
                  const Detector_image& before, bool ok);

} // namespace kw
