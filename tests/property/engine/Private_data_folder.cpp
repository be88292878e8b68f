/*
 * Points XDG_DATA_HOME and HOME at a fresh temporary folder on construction and removes that
 * folder on destruction.
 */
#include "property/engine/Private_data_folder.hpp"

#include <cstdlib>
#include <string>
#include "system/Test_system.hpp"

namespace kw::property {

Private_data_folder::Private_data_folder()
{
    // If creation throws, folder_ stays empty; both variables get that empty path, and the
    // destructor removes nothing.
    try {
        folder_ = test::make_temp_folder("kw-write-safety-");
    } catch (const std::exception&) {
    }
    test::set_env("XDG_DATA_HOME", folder_.string());
    test::set_env("HOME", folder_.string());
}

Private_data_folder::~Private_data_folder()
{
    std::error_code ignored;
    if (!folder_.empty())
        std::filesystem::remove_all(folder_, ignored);
}

} // namespace kw::property
