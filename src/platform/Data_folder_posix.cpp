/*
 * Feeds this process's XDG_DATA_HOME and HOME to the two-argument form.
 */
#include "platform/Data_folder.hpp"

#include <cstdlib>

namespace kw {

std::filesystem::path user_data_folder()
{
    return user_data_folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

} // namespace kw
