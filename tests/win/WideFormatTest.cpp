// The wide printf conventions the library's formats rely on.

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "support/TempTree.h"
#include "win/TextConversion.h"
#include "win/WideFormat.h"

TEST(FormatWide, KeepsTheWindowsSizeAndTextConventions) {
    // In a wide format %s and %ls take 16-bit text, while %S and %hs take narrow text. The narrow
    // bytes are decoded as UTF-8, so C3 A9 becomes the single unit 00E9.
    EXPECT_EQ(FormatWide(u"%s|%ls|%S|%hs", u"w\x00E9", u"l", "n\xC3\xA9", "h"), u"w\x00E9|l|n\x00E9|h");
    EXPECT_EQ(FormatWide(u"%c%C%lc%hc", u'\x20AC', 'A', u'b', 'c'), u"\x20AC" u"Abc");
    EXPECT_EQ(FormatWide(u"%I64d %lld %I64u", -1099511627776LL, 5LL, 18446744073709551615ULL),
              u"-1099511627776 5 18446744073709551615");
    // The l size means 32 bits here, as on Windows, so plain int arguments fit %ld. The h size
    // keeps the low 16 bits: 65537 is 0x10001 and prints as 1.
    EXPECT_EQ(FormatWide(u"%ld %lu %hd %hu %d", -1, 4294967295u, 65537, 65537, INT_MIN),
              u"-1 4294967295 1 1 -2147483648");
    EXPECT_EQ(FormatWide(u"%08.3f|%-6d|%+d|%#x|%X|%o|%e", 3.14159, 42, 7, 255u, 255u, 8u, 1.5),
              u"0003.142|42    |+7|0xff|FF|10|1.500000e+00");
    EXPECT_EQ(FormatWide(u"[%*d][%-*s][%.*s]", 4, 1, 3, u"a", 2, u"xyz"), u"[   1][a  ][xy]");
    // A negative starred width means left-justify in its absolute value, so -3 pads on the right
    // to three characters.
    EXPECT_EQ(FormatWide(u"[%*s]", -3, u"a"), u"[a  ]");
    EXPECT_EQ(FormatWide(u"%s %S", static_cast<const RkWChar*>(nullptr), static_cast<const char*>(nullptr)),
              u"(null) (null)");
    // An unknown conversion and a lone percent sign at the end are copied through as text.
    EXPECT_EQ(FormatWide(u"100%% %q %"), u"100% %q %");
    EXPECT_EQ(FormatWide(nullptr), u"");
}

TEST(FormatWide, NeverCutsLongResults) {
    const std::u16string text(100000, u'x');
    EXPECT_EQ(FormatWide(u"<%s>", text.c_str()), u"<" + text + u">");
    EXPECT_EQ(FormatWide(u"%5000d", 1).size(), 5000u);
    // One digit, the point and 400 decimals make 402.
    EXPECT_EQ(FormatWide(u"%.400f", 1.0).size(), 402u);
}

namespace {

// Formats twice, first to measure and then to write. The first vsnprintf uses up its va_list, so
// the second needs the copy taken beforehand. The buffer has one extra character for the
// terminator, which the resize drops again; a failed measurement gives an empty string.
std::string Printed(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(nullptr, 0, format, args);
    std::string text(static_cast<std::size_t>(needed > 0 ? needed : 0) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    text.resize(static_cast<std::size_t>(needed > 0 ? needed : 0));
    va_end(again);
    va_end(args);
    return text;
}

// Widens char by char without decoding, so it is right for ASCII only.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace

// Floating conversions give the C library's digits in the C locale: exact
// binary values with ties to even, every flag, width and precision.
TEST(FormatWide, RealConversionsMatchTheCLibraryInTheCLocale) {
    // The expected texts come from the C library's printf, which follows the host locale, so the
    // comparison holds only while that is "C".
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    const char* const formats[] = {
        "%f",      "%lf",   "%.10lf", "%.0f",    "%.2f",    "%+.3e",   "%e",     "%E",
        "%g",      "%G",    "%.3g",   "%#.3g",   "%#.0f",   "%#.0e",   "%#g",    "%010.3f",
        "%-10.2f|", "% f",  "%+f",    "%12.4e",  "%.15g",   "%F",      "%.20f",  "%-+8.1f|",
        "%.0e",    "%+08.2e", "% 012.3g", "%.1f", "%.17g",  "%5.0g",   "%-#9.0f|", "%.400f",
    };
    // Includes exact ties such as 0.125 and 2.5, the extremes of double, values that carry into a
    // new digit such as 9.9999999, and 1e-5 beside 1e-4, between which %g changes from exponent to
    // plain notation.
    const double values[] = {
        0.0,        -0.0,      0.125,    0.375,   2.5,       -2.5,    3.5,      1e300,
        -1e300,     1.7976931348623157e308, 5e-324, 2.2250738585072009e-308, 1e-7, 123456.789, 0.1,
        9.9999999,  99.995,    1e-5,     1e-4,    0.0001234, 1e15,    1e16,     -0.0000005,
        1234567.5,  HUGE_VAL,  -HUGE_VAL, std::nan(""), -std::nan(""),
    };
    for (const char* format : formats) {
        const std::u16string wideFormat = Wide(format);
        for (const double value : values) {
            EXPECT_EQ(FormatWide(wideFormat.c_str(), value), Wide(Printed(format, value)))
                << format << " of " << Printed("%a", value);
        }
    }
    // 1e-4000 and 1.1e4000 lie outside the range of double, so narrowing the argument would turn
    // them into zero and infinity.
    for (const long double value : {0.0L, -0.0L, 0.125L, 1e300L, 1e-4000L, 1.1e4000L, 2.5L}) {
        for (const char* format : {"%Lf", "%.3Le", "%Lg", "%+.0Lf"}) {
            EXPECT_EQ(FormatWide(Wide(format).c_str(), value), Wide(Printed(format, value))) << format;
        }
    }
    struct Starred {
        int width;
        int precision;
        double value;
    };
    // A negative precision counts as not given: the last row prints -1.0 with six decimals, nine
    // characters padded to twelve.
    const Starred starred[] = {{4, 2, 10.0}, {4, 2, 3.14159}, {-8, 3, 2.5}, {0, 0, 0.5}, {12, -1, -1.0}};
    for (const Starred& row : starred) {
        EXPECT_EQ(FormatWide(u"[%*.*f]", row.width, row.precision, row.value),
                  Wide(Printed("[%*.*f]", row.width, row.precision, row.value)))
            << row.width << " " << row.precision;
    }
    EXPECT_EQ(FormatWide(u"%.2f|%.0f|%.0f", 0.125, 2.5, 3.5), u"0.12|2|4");
    EXPECT_EQ(FormatWide(u"%.2f %.6f", 0.125, 1e300).size(), 5u + Printed("%.6f", 1e300).size());
    EXPECT_EQ(FormatWide(u"%a|%A|%.2a", 1.5, -0.0, 3.0), Wide(Printed("%a|%A|%.2a", 1.5, -0.0, 3.0)));
}

namespace {

// Makes LC_NUMERIC a locale whose decimal point is a comma: an installed one,
// else one compiled into `folder` from the system's locale sources.
bool UseDecimalCommaLocale(const palvex::test::TempTree& folder) {
    // On success setlocale leaves the named locale in force, which is the effect the caller wants.
    // The decimal point is checked as well, since an accepted name does not prove that it is a
    // comma.
    const auto comma = [](const char* name) {
        return std::setlocale(LC_NUMERIC, name) != nullptr && std::string(std::localeconv()->decimal_point) == ",";
    };
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (comma(name)) {
            return true;
        }
    }
    if (!folder.IsValid() || access("/usr/bin/localedef", X_OK) != 0 ||
        access("/usr/share/i18n/locales/de_DE", R_OK) != 0) {
        return false;
    }
    const std::string command =
        "/usr/bin/localedef -i de_DE -f UTF-8 '" + folder.Path("de_DE.UTF-8") + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        return false;
    }
    // LOCPATH is needed only while setlocale searches for the compiled locale. Once loaded, the
    // locale stays in force after the variable is removed.
    setenv("LOCPATH", folder.Path().c_str(), 1);
    const bool made = comma("de_DE.UTF-8");
    unsetenv("LOCPATH");
    return made;
}

}  // namespace

// Under a host locale whose decimal point is a comma, the C library's own
// printf follows it and the formatter does not.
TEST(FormatWide, RealsIgnoreTheHostsDecimalComma) {
    // Taken before the locale changes and checked against a literal, so the later comparison has a
    // known reference.
    const std::u16string expected = FormatWide(u"%.2f|%e|%g|%a|%Lf", 1.5, 1.5, 1.5, 1.5, 1.5L);
    ASSERT_EQ(expected, u"1.50|1.500000e+00|1.5|0x1.8p+0|1.500000");
    // Declared before the switch so that its destructor restores "C" on every way out, including a
    // skip or a failed ASSERT, both of which return early. Tests that compare with printf depend
    // on it.
    struct Restore {
        ~Restore() { std::setlocale(LC_NUMERIC, "C"); }
    } restore;
    const palvex::test::TempTree folder;
    if (!UseDecimalCommaLocale(folder)) {
        GTEST_SKIP() << "no locale with a decimal comma, and none could be compiled";
    }
    // Proves that the comma is really in force; otherwise the next check would pass without
    // testing anything.
    ASSERT_EQ(Printed("%.2f", 1.5), "1,50");
    EXPECT_EQ(FormatWide(u"%.2f|%e|%g|%a|%Lf", 1.5, 1.5, 1.5, 1.5, 1.5L), expected);
}

TEST(MultiByteToWideChar, ReadsUtf8AndReplacesBadBytes) {
    struct Case {
        const char* bytes;
        std::u16string expected;
    };
    // The literal "\xC3" "a" is split because a hex escape would otherwise take in the letter a.
    // Replacement is not one per byte: the over-long pair gives two U+FFFD, the three-byte
    // surrogate half just one.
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
        // A length of -1 reads up to the terminator and counts it, so the four units of the first
        // case need 5.
        ASSERT_EQ(needed, static_cast<int>(c.expected.size()) + 1) << c.bytes;
        std::u16string out(static_cast<std::size_t>(needed), u'?');
        EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, c.bytes, -1, out.data(), needed), needed);
        EXPECT_EQ(out, c.expected + u'\0');
        // A size of 0 asks for the needed length instead of reporting a short buffer, so the empty
        // string, which needs 1, cannot be tried with one unit less.
        if (needed > 1) {
            EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, c.bytes, -1, out.data(), needed - 1), 0);
        }
    }
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, nullptr, 0), 0);
    // With an explicit length only the given bytes are counted and no terminator is added.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", 1, nullptr, 0), 1);
}
