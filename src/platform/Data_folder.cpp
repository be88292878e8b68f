/*
 * Derives the program's data folder from the two environment values passed in, preferring
 * XDG_DATA_HOME, and the images folder beneath it.
 */
#include "platform/Data_folder.hpp"

#include <cstdlib>

namespace kw {

namespace {
constexpr const char* program_folder = "kestrelwizard";
constexpr const char* images_folder = "images";

bool absolute(const char* path)
{
    // Only a leading slash counts, so a null, empty or relative value is treated as unset.
    return path && path[0] == '/';
}
} // namespace

std::filesystem::path user_data_folder(const char* xdg_data_home, const char* home)
{
    if (absolute(xdg_data_home))
        return std::filesystem::path(xdg_data_home) / program_folder;
    if (absolute(home))
        return std::filesystem::path(home) / ".local" / "share" / program_folder;
    return {};
}

std::filesystem::path detector_images_folder()
{
    const std::filesystem::path base = user_data_folder();
    // An empty base stays empty rather than becoming a relative "images".
    return base.empty() ? base : base / images_folder;
}

} // namespace kw
