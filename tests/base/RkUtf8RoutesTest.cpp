// Every route that reads UTF-8 (PRC strings, the code-page conversion, the
// string helpers and constructors) reads the same characters from the same
// bytes, damaged ones included.

#include <gtest/gtest.h>

#include <string>

#include "support/Utf8Routes.h"

TEST(Utf8Routes, EveryRouteReadsTheSameCharactersFromTheSameBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string expected;
    };
    // Each ill-formed sequence is one U+FFFD by the maximal-subpart rule: a
    // byte that can start or continue no well-formed sequence is one on its
    // own, so an over-long form gives one per byte and never its character.
    const Case cases[] = {
        {"over-long NUL inside a name", "a\xC0\x80z", u"a\xFFFD\xFFFDz"},
        {"over-long slash, 2 bytes", "\xC0\xAF", u"\xFFFD\xFFFD"},
        {"over-long slash, 3 bytes", "\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},
        {"over-long slash, 4 bytes", "\xF0\x80\x80\xAF", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"5-byte form", "\xF8\x80\x80\x80\xAF", u"\xFFFD\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
        {"CESU-8 pair", "\xED\xA0\xBD\xED\xB8\x80", u"\xD83D\xDE00"},
        {"lone high surrogate", "\xED\xA0\xBD", u"\xFFFD"},
        {"lone low surrogate", "\xED\xB8\x80" "a", u"\xFFFD" u"a"},
        {"high surrogate before a letter", "\xED\xA0\xBD" "a", u"\xFFFD" u"a"},
        {"two high surrogates", "\xED\xA0\xBD\xED\xA0\xBD", u"\xFFFD\xFFFD"},
        {"cut surrogate", "\xED\xA0", u"\xFFFD"},
        {"cut 3-byte form", "\xE2\x82" "A", u"\xFFFD" u"A"},
        {"stray continuation", "\x80" "b", u"\xFFFD" u"b"},
        {"bytes that start nothing", "\xFE\xFF\xC1", u"\xFFFD\xFFFD\xFFFD"},
        {"1 byte", "A/", u"A/"},
        {"2 bytes", "\xC3\xA9\xDF\xBF", u"\x00E9\x07FF"},
        {"3 bytes", "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF\xED\x9F\xBF", u"\x0800\x20AC\xFFFF\xD7FF"},
        {"4 bytes", "\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", u"\xD800\xDC00\xD83D\xDE00\xDBFF\xDFFF"},
        {"empty", "", u""},
    };
    for (const Case& c : cases) {
        for (const auto& [route, read] : palvex::test::kUtf8Routes) {
            EXPECT_EQ(read(c.bytes), c.expected) << c.name << " via " << route;
        }
    }
}
