/*
 * Windows binding of Shared_library: the UTF-8 name becomes wide text for LoadLibraryW, and a
 * failed load leaves the handle null, so symbol() returns nullptr and the destructor frees
 * nothing.
 */
#include "hid/Shared_library.hpp"

#include "platform/Wide_text.hpp"

#include <utility>
#include <windows.h>

namespace kw {

Shared_library::Shared_library(std::string name) : name_(std::move(name))
{
    handle_ = LoadLibraryW(wide_from_utf8(name_).c_str());
}

Shared_library::~Shared_library()
{
    if (handle_)
        FreeLibrary(static_cast<HMODULE>(handle_));
}

void* Shared_library::symbol(const char* function) const
{
    return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), function)) : nullptr;
}

} // namespace kw
