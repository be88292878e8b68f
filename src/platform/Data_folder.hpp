#pragma once
#include <filesystem>

namespace kw {

// The program's folder in the user's data home: $XDG_DATA_HOME/kestrelwizard, or
// $HOME/.local/share/kestrelwizard when that is not set (or not absolute). Empty
// when neither is known.
std::filesystem::path user_data_folder(const char* xdg_data_home, const char* home);
std::filesystem::path user_data_folder(); // from this process's environment

// Where the copies of detector memory kept before each write go.
std::filesystem::path detector_images_folder(); // user_data_folder() / "images"

} // namespace kw
