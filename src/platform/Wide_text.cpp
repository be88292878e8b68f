/*
 * Converts between UTF-8 and wchar_t text one code point at a time. A 16-bit wchar_t is handled as
 * UTF-16 with surrogate pairs, a wider one as UTF-32. Bad input never fails: invalid UTF-8, lone
 * surrogates and values above U+10FFFF become U+FFFD.
 */
#include "platform/Wide_text.hpp"

#include <cstdint>

namespace kw {

namespace {

constexpr std::uint32_t replacement = 0xFFFD;
constexpr bool utf16 = sizeof(wchar_t) == 2;

void append_utf8(std::string& out, std::uint32_t c)
{
    // An unpaired surrogate passed on by utf8_from_wide becomes U+FFFD here.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = replacement;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void append_wide(std::wstring& out, std::uint32_t c)
{
    if (utf16 && c >= 0x10000) {
        // Example: U+1F600 less 0x10000 is 0xF600, giving 0xD83D and 0xDE00.
        c -= 0x10000;
        out += wchar_t(0xD800 | c >> 10);
        out += wchar_t(0xDC00 | (c & 0x3FF));
    } else {
        out += wchar_t(c);
    }
}

// One code point from UTF-8 at text[i], advancing i; U+FFFD for a bad sequence.
std::uint32_t next_code_point(std::string_view text, std::size_t& i)
{
    const auto lead = std::uint8_t(text[i++]);
    if (lead < 0x80)
        return lead;
    // Bytes 0x80 to 0xC1 cannot start a sequence: continuation bytes and the overlong-only 0xC0
    // and 0xC1 give U+FFFD, with one byte consumed.
    const int more = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
    if (more < 0)
        return replacement;
    // 0x3F >> more keeps the lead byte's payload bits: 5 for two bytes, 4 for three, 3 for four.
    std::uint32_t c = lead & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        // A missing or non-continuation byte ends the sequence unconsumed, so the next call starts
        // again on that byte.
        if (i >= text.size() || (std::uint8_t(text[i]) & 0xC0) != 0x80)
            return replacement;
        c = c << 6 | (std::uint8_t(text[i++]) & 0x3F);
    }
    const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    // least[more] rejects overlong forms: E0 80 80 decodes to 0, but three bytes need at least
    // 0x800.
    return c < least[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? replacement : c;
}

} // namespace

std::string utf8_from_wide(std::wstring_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = std::uint32_t(text[i]);
        if (utf16)
            c &= 0xFFFF;
        // A high surrogate joins the next unit only when that unit is a low one: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (utf16 && c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            const auto low = std::uint32_t(text[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        append_utf8(out, c);
    }
    return out;
}

std::wstring wide_from_utf8(std::string_view text)
{
    std::wstring out;
    for (std::size_t i = 0; i < text.size();)
        append_wide(out, next_code_point(text, i));
    return out;
}

} // namespace kw
