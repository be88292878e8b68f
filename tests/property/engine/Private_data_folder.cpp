#include "property/engine/Private_data_folder.hpp"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace kw::property {

Private_data_folder::Private_data_folder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kw-write-safety-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        folder_ = pattern;
    ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    ::setenv("HOME", folder_.c_str(), 1);
}

Private_data_folder::~Private_data_folder()
{
    std::error_code ignored;
    if (!folder_.empty())
        std::filesystem::remove_all(folder_, ignored);
}

} // namespace kw::property
