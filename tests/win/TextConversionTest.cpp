/*
 * Checks the conversion from UTF-16 to UTF-8: encoded lengths, broken surrogates, null-terminated
 * input and refused calls. A helper follows the usual two steps, first asking for the size and
 * then converting into a buffer of exactly that size.
 */
#include <gtest/gtest.h>

#include <string>

#include "win/TextConversion.h"

namespace {

// The UTF-8 of `text` (without a terminator), or "<failed>".
std::string Convert(const std::u16string& text) {
    // Zero means failure, and since an empty input is refused, it would come back as "<failed>"
    // too.
    const int needed =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (needed == 0) {
        return "<failed>";
    }
    std::string out(static_cast<std::size_t>(needed), '\0');
    const int written =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), needed);
    EXPECT_EQ(written, needed);
    return out;
}

}  // namespace

TEST(WideCharToMultiByte, EncodesEveryUtf8Length) {
    // The cases sit on the borders between lengths: U+07FF is the last with two bytes, U+0800 the
    // first with three and U+FFFF the last. The final two are surrogate pairs in UTF-16 and take
    // four bytes.
    const struct {
        std::u16string text;
        std::string utf8;
    } cases[] = {
        {u"path/a.prc", "path/a.prc"},
        {u"\u00E9", "\xC3\xA9"},
        {u"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
        {u"\u20AC\uFFFF", "\xE2\x82\xAC\xEF\xBF\xBF"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Convert(c.text), c.utf8);
    }
}

TEST(WideCharToMultiByte, UnpairedSurrogateFails) {
    // In the last case a valid pair follows the stray high surrogate and must not hide it.
    const std::u16string cases[] = {
        u"a\xD800",          // high surrogate at the end
        u"\xD800" u"b",      // high surrogate before a non-surrogate
        u"\xDC00" u"b",      // lone low surrogate
        u"\xD800\xD800\xDC00",
    };
    for (const std::u16string& text : cases) {
        EXPECT_EQ(Convert(text), "<failed>");
    }
}

TEST(WideCharToMultiByte, TerminatedTextCountsItsNull) {
    char out[8] = "#######";
    // Length -1 reads up to the null and counts it, so "ab" needs 3 bytes.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"ab", -1, nullptr, 0), 3);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"ab", -1, out, 8), 3);
    EXPECT_STREQ(out, "ab");
}

TEST(WideCharToMultiByte, RefusesSmallBuffersAndEmptyInput) {
    char out[2] = {'#', '#'};
    int usedDefault = 7;
    // The two characters need 2 + 1 = 3 bytes and only 2 are offered. The flag is still reset from
    // 7 to 0.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9x", 2, out, 2, nullptr, &usedDefault), 0);
    EXPECT_EQ(usedDefault, 0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"x", 0, out, 2), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, nullptr, -1, out, 2), 0);
}
