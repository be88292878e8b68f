#pragma once
#include <filesystem>

namespace kw::property {

// Points the user's data folder (XDG_DATA_HOME, HOME) at a fresh temporary folder for
// as long as it lives, so the copies a write keeps of a detector's image never land
// in the real one; removes the folder afterwards.
class Private_data_folder {
public:
    Private_data_folder();
    ~Private_data_folder();
    Private_data_folder(const Private_data_folder&) = delete;
    Private_data_folder& operator=(const Private_data_folder&) = delete;

    const std::filesystem::path& path() const { return folder_; }

private:
    std::filesystem::path folder_;
};

} // namespace kw::property
