#pragma once
#include <string>
#include <string_view>

namespace kw {

// UTF-8 and the platform's wide text (UTF-16 on Windows, UTF-32 elsewhere). Invalid
// sequences become U+FFFD.
std::string utf8_from_wide(std::wstring_view text);
std::wstring wide_from_utf8(std::string_view text);

} // namespace kw
