#pragma once
#include <chrono>
#include <filesystem>
#include <functional>

#include "config/Image_keeper.hpp"

namespace kw {

// Keeps each image as a file of its own in one folder (created when missing), named by
// the detector's production identifier (WID and STATUS of SEG_D) and the time:
// krv58-WWWW-SSSS-20240501T120000.123Z.json, "xxxx" for a word not read. A file is
// written whole or not at all and never replaces another.
class Image_store final : public Image_keeper {
public:
    using Now = std::function<std::chrono::system_clock::time_point()>;

    explicit Image_store(std::filesystem::path folder, Now now = &std::chrono::system_clock::now);

    bool keep(Detector_image& image, std::string& where, std::string& error) override;
    const std::filesystem::path& folder() const { return folder_; }

    // "2024-05-01T12:00:00.123Z"
    static std::string utc_text(std::chrono::system_clock::time_point time);
    static std::string file_name(const Detector_image& image, int attempt);

private:
    std::filesystem::path folder_;
    Now now_;
};

} // namespace kw
