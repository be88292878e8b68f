/*
 * Tests conversion between UTF-8 and `std::wstring`. Text must round-trip unchanged, and malformed
 * input on either side must come back as U+FFFD replacement characters.
 */
#include "platform/Wide_text.hpp"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(Wide_text, RoundTripsEveryPlane)
{
    const std::string text = "Zażółć gęślą jaźń 🔥 ok";
    const std::wstring wide = wide_from_utf8(text);
    // The text has 22 code points. With a 2-byte `wchar_t` the flame takes two units, giving 23.
    EXPECT_EQ(wide.size(), sizeof(wchar_t) == 2 ? 23u : 22u); // the flame takes a surrogate pair in UTF-16
    EXPECT_EQ(utf8_from_wide(wide), text);
}

TEST(Wide_text, BadSequencesBecomeReplacementCharacters)
{
    // UTF-8 bytes of U+FFFD.
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        const char* what;
        std::string utf8;
        std::string back;
    } cases[] = {
        {"lone continuation byte", "a\x80z", "a" + fffd + "z"},
        {"cut short", "a\xC5", "a" + fffd},
        {"overlong slash", "\xC0\xAF", fffd + fffd},
        {"encoded surrogate", "\xED\xA0\x80", fffd},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", fffd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An overlong form gives one replacement per byte; an encoded surrogate or an out-of-range
        // sequence gives just one.
        EXPECT_EQ(utf8_from_wide(wide_from_utf8(c.utf8)), c.back);
    }
    const wchar_t lone_high[] = {wchar_t(0xD800), L'x', 0};
    // The unpaired high surrogate is replaced, and the `x` after it is kept.
    EXPECT_EQ(utf8_from_wide(lone_high), fffd + "x");
}

} // namespace
} // namespace kw
