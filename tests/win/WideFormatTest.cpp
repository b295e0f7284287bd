// The wide printf conventions the library's formats rely on.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "win/TextConversion.h"
#include "win/WideFormat.h"

TEST(FormatWide, KeepsTheWindowsSizeAndTextConventions) {
    EXPECT_EQ(FormatWide(u"%s|%ls|%S|%hs", u"w\x00E9", u"l", "n\xC3\xA9", "h"), u"w\x00E9|l|n\x00E9|h");
    EXPECT_EQ(FormatWide(u"%c%C%lc%hc", u'\x20AC', 'A', u'b', 'c'), u"\x20AC" u"Abc");
    EXPECT_EQ(FormatWide(u"%I64d %lld %I64u", -1099511627776LL, 5LL, 18446744073709551615ULL),
              u"-1099511627776 5 18446744073709551615");
    EXPECT_EQ(FormatWide(u"%ld %lu %hd %hu %d", -1, 4294967295u, 65537, 65537, INT_MIN),
              u"-1 4294967295 1 1 -2147483648");
    EXPECT_EQ(FormatWide(u"%08.3f|%-6d|%+d|%#x|%X|%o|%e", 3.14159, 42, 7, 255u, 255u, 8u, 1.5),
              u"0003.142|42    |+7|0xff|FF|10|1.500000e+00");
    EXPECT_EQ(FormatWide(u"[%*d][%-*s][%.*s]", 4, 1, 3, u"a", 2, u"xyz"), u"[   1][a  ][xy]");
    EXPECT_EQ(FormatWide(u"[%*s]", -3, u"a"), u"[a  ]");
    EXPECT_EQ(FormatWide(u"%s %S", static_cast<const RkWChar*>(nullptr), static_cast<const char*>(nullptr)),
              u"(null) (null)");
    EXPECT_EQ(FormatWide(u"100%% %q %"), u"100% %q %");
    EXPECT_EQ(FormatWide(nullptr), u"");
}

TEST(FormatWide, NeverCutsLongResults) {
    const std::u16string text(100000, u'x');
    EXPECT_EQ(FormatWide(u"<%s>", text.c_str()), u"<" + text + u">");
    EXPECT_EQ(FormatWide(u"%5000d", 1).size(), 5000u);
    EXPECT_EQ(FormatWide(u"%.400f", 1.0).size(), 402u);
}

TEST(MultiByteToWideChar, ReadsUtf8AndReplacesBadBytes) {
    struct Case {
        const char* bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"caf\xC3\xA9", u"caf\x00E9"},
        {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"\xFF", u"\xFFFD"},
        {"a\xC3", u"a\xFFFD"},
        {"\xC3" "a", u"\xFFFD" u"a"},
        {"\xC0\xAF", u"\xFFFD\xFFFD"},      // over-long
        {"\xED\xA0\x80", u"\xFFFD"},  // an unpaired surrogate half
        {"", u""},
    };
    for (const Case& c : cases) {
        const int needed = MultiByteToWideChar(CP_ACP, 0, c.bytes, -1, nullptr, 0);
        ASSERT_EQ(needed, static_cast<int>(c.expected.size()) + 1) << c.bytes;
        std::u16string out(static_cast<std::size_t>(needed), u'?');
        EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, c.bytes, -1, out.data(), needed), needed);
        EXPECT_EQ(out, c.expected + u'\0');
        if (needed > 1) {
            EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, c.bytes, -1, out.data(), needed - 1), 0);
        }
    }
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, nullptr, 0), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", 1, nullptr, 0), 1);
}
