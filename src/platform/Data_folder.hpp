#pragma once
#include <filesystem>

namespace kw {

// The program's folder in the user's data home: $XDG_DATA_HOME/kestrelwizard, or
// $HOME/.local/share/kestrelwizard when that is not set (or not absolute). Empty
// when neither is known.
std::filesystem::path user_data_folder(const char* xdg_data_home, const char* home);
// From this process's environment. On Windows: %XDG_DATA_HOME%\kestrelwizard when set
// (the tests set it), else %LOCALAPPDATA%\kestrelwizard.
std::filesystem::path user_data_folder();

// Where the copies of detector memory kept before each write go.
std::filesystem::path detector_images_folder(); // user_data_folder() / "images"

} // namespace kw
