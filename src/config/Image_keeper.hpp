#pragma once
#include <string>

#include "config/Detector_image.hpp"

namespace kw {

// Where the procedures keep a detector's memory before they write to it.
class Image_keeper {
public:
    virtual ~Image_keeper() = default;
    // Keeps the image for good: true with the file it went to, or false with the
    // reason. taken is filled in when empty.
    virtual bool keep(Detector_image& image, std::string& where, std::string& error) = 0;
};

} // namespace kw
