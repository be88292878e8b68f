/*
 * Reads the environment through wide calls, so paths outside the ANSI code page survive, trying
 * XDG_DATA_HOME, then LOCALAPPDATA.
 */
#include "platform/Data_folder.hpp"

#include <cstdlib>

namespace kw {

namespace {
constexpr const wchar_t* program_folder = L"kestrelwizard";

std::filesystem::path absolute_folder(const wchar_t* variable)
{
    const wchar_t* value = _wgetenv(variable);
    // An unset or empty variable, like a relative one below, counts as absent and lets the next
    // one be tried.
    if (!value || !*value)
        return {};
    const std::filesystem::path folder(value);
    return folder.is_absolute() ? folder : std::filesystem::path();
}
} // namespace

std::filesystem::path user_data_folder()
{
    if (auto xdg = absolute_folder(L"XDG_DATA_HOME"); !xdg.empty())
        return xdg / program_folder;
    if (auto local = absolute_folder(L"LOCALAPPDATA"); !local.empty())
        return local / program_folder;
    return {};
}

} // namespace kw
