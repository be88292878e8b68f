/*
 * POSIX binding of Shared_library: dlopen with RTLD_NOW resolves all symbols at load, and a failed
 * open leaves the handle null, so every lookup returns nullptr.
 */
#include "hid/Shared_library.hpp"

#include <dlfcn.h>
#include <utility>

namespace kw {

Shared_library::Shared_library(std::string name) : name_(std::move(name))
{
    handle_ = dlopen(name_.c_str(), RTLD_NOW | RTLD_LOCAL);
}

Shared_library::~Shared_library()
{
    if (handle_)
        dlclose(handle_);
}

void* Shared_library::symbol(const char* function) const
{
    return handle_ ? dlsym(handle_, function) : nullptr;
}

} // namespace kw
