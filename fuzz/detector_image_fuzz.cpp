// Arbitrary bytes as a kept copy of detector memory: the reader answers yes or no
// without crashing, and whatever it accepts writes out and reads back the same.
#include "config/Detector_image.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kw::Detector_image image;
    std::string error;
    if (!kw::image_from_json(text, image, error)) {
        if (error.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    kw::Detector_image again;
    if (!kw::image_from_json(kw::image_to_json(image), again, error) || !again.same_memory(image) ||
        again.taken != image.taken || again.before != image.before)
        std::abort();
    return 0;
}
