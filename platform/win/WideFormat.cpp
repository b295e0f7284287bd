/*
 * Formats UTF-16 text by walking the format once: plain units are copied, and each '%' is parsed
 * into a Conversion whose letter picks the routine that fetches the argument and appends to the
 * output string. Integers, pointers and %a go through narrow snprintf; the other floating
 * conversions are built from std::to_chars digits and padded here. One va_list is passed by
 * reference through these steps, so arguments must be fetched in format order: '*' width, '*'
 * precision, then the value.
 */
#include "win/WideFormat.h"

#include <charconv>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <system_error>
#include <limits>
#include <type_traits>

#include "win/TextConversion.h"

namespace {

// Default and Long32 are kept apart although the integer conversions read both as 32 bits: %C and
// %S take wide arguments only for Long32.
enum class Size { Default, Char, Short, Long32, Long64, LongDouble, SizeT };

// One parsed conversion. A width or precision of -1 means none was given; a negative precision
// from '*' has the same effect, since precision is used only when it is 0 or more.
struct Conversion {
    std::string flags;
    int width = -1;
    int precision = -1;
    Size size = Size::Default;
    RkWChar letter = 0;
};

bool IsDigit(RkWChar unit) { return unit >= u'0' && unit <= u'9'; }

// A count in the format; digits beyond any sane width saturate.
int ReadNumber(const RkWChar*& p) {
    long long value = 0;
    while (IsDigit(*p)) {
        if (value < 1'000'000'000) {
            value = value * 10 + (*p - u'0');
        }
        ++p;
    }
    return static_cast<int>(value);
}

Size ReadSize(const RkWChar*& p) {
    if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
        p += 3;
        return Size::Long64;
    }
    if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
        p += 3;
        return Size::Long32;
    }
    switch (*p) {
        case u'h':
            ++p;
            if (*p == u'h') {
                ++p;
                return Size::Char;
            }
            return Size::Short;
        case u'l':
            ++p;
            if (*p == u'l') {
                ++p;
                return Size::Long64;
            }
            return Size::Long32;
        // 'w' counts as 'l', so "%wS" takes wide text.
        case u'w':
            ++p;
            return Size::Long32;
        case u'L':
            ++p;
            return Size::LongDouble;
        case u'z':
        case u'I':
            ++p;
            return Size::SizeT;
        default:
            return Size::Default;
    }
}

void AppendAscii(std::u16string& out, const std::string& text) {
    for (const char c : text) {
        // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended into
        // 0xFFxx.
        out.push_back(static_cast<unsigned char>(c));
    }
}

// The narrow printf form of a numeric conversion, with "*" already resolved.
std::string NarrowConversion(const Conversion& c, const char* lengthModifier, char letter) {
    // "%08I64x" arrives as flags "0", width 8 and letter 'x'; with the modifier "ll" it becomes
    // "%08llx".
    std::string conversion(1, '%');
    conversion += c.flags;
    if (c.width >= 0) {
        conversion += std::to_string(c.width);
    }
    if (c.precision >= 0) {
        conversion.push_back('.');
        conversion += std::to_string(c.precision);
    }
    conversion += lengthModifier;
    conversion += letter;
    return conversion;
}

template <class T>
void AppendNumber(std::u16string& out, const std::string& conversion, T value) {
    // The first call only measures. The second needs one byte more for the terminating null, which
    // the resize then cuts off.
    const int needed = std::snprintf(nullptr, 0, conversion.c_str(), value);
    // Nothing is appended on failure (negative) or for an empty result, such as "%.0d" of 0.
    if (needed <= 0) {
        return;
    }
    std::string text(static_cast<std::size_t>(needed) + 1, '\0');
    std::snprintf(text.data(), text.size(), conversion.c_str(), value);
    text.resize(static_cast<std::size_t>(needed));
    AppendAscii(out, text);
}

// Each size is fetched at its promoted type, narrowed to its own width and widened to long long,
// so one "ll" conversion prints them all: "%hd" given 65535 becomes -1 as a short and prints "-1".
void AppendSigned(std::u16string& out, const Conversion& c, va_list& args) {
    long long value = 0;
    switch (c.size) {
        case Size::Char: value = static_cast<signed char>(va_arg(args, int)); break;
        case Size::Short: value = static_cast<short>(va_arg(args, int)); break;
        case Size::Long64: value = va_arg(args, long long); break;
        case Size::SizeT: value = static_cast<long long>(va_arg(args, std::ptrdiff_t)); break;
        default: value = static_cast<std::int32_t>(va_arg(args, int)); break;
    }
    AppendNumber(out, NarrowConversion(c, "ll", 'd'), value);
}

// Narrowing before widening drops the bits that promotion added: "%hhx" given -1 fetches
// 0xFFFFFFFF, keeps 0xFF and prints "ff". The letter is passed on, so base and hex case stay the
// format's own.
void AppendUnsigned(std::u16string& out, const Conversion& c, va_list& args) {
    unsigned long long value = 0;
    switch (c.size) {
        case Size::Char: value = static_cast<unsigned char>(va_arg(args, unsigned int)); break;
        case Size::Short: value = static_cast<unsigned short>(va_arg(args, unsigned int)); break;
        case Size::Long64: value = va_arg(args, unsigned long long); break;
        case Size::SizeT: value = va_arg(args, std::size_t); break;
        default: value = static_cast<std::uint32_t>(va_arg(args, unsigned int)); break;
    }
    AppendNumber(out, NarrowConversion(c, "ll", static_cast<char>(c.letter)), value);
}

// Floating conversions: digits from std::to_chars, which gives printf's
// digits in the C locale (exact binary value, ties to even) whatever the
// host's LC_NUMERIC; sign, "#", "0", width and case are applied here.
template <class T>
std::string ToChars(T magnitude, std::chars_format form, int precision) {
    // A short result stays on the stack. to_chars reports a result that does not fit instead of
    // cutting it, and the larger string below then takes over: 1e200 with 6 decimals has more than
    // 200 characters and goes that way. The callers pass a precision of 0 or more, which the size
    // computed below relies on.
    char local[128];
    auto result = std::to_chars(local, local + sizeof local, magnitude, form, precision);
    if (result.ec == std::errc()) {
        return std::string(local, result.ptr);
    }
    // Every integer digit of the type's largest value, the point and the decimals.
    std::string text(static_cast<std::size_t>(std::numeric_limits<T>::max_exponent10) + 40 +
                         static_cast<std::size_t>(precision),
                     '\0');
    result = std::to_chars(text.data(), text.data() + text.size(), magnitude, form, precision);
    text.resize(result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - text.data()) : 0);
    return text;
}

template <class T>
std::string FixedDigits(T magnitude, int precision) {
    return ToChars(magnitude, std::chars_format::fixed, precision);
}

template <class T>
std::string ScientificDigits(T magnitude, int precision) {
    return ToChars(magnitude, std::chars_format::scientific, precision);
}

// The decimal exponent of the scientific form ("1.5e+03" gives 3).
int ExponentOf(const std::string& scientific) {
    const std::size_t e = scientific.find('e');
    // atoi reads the sign too, so "1e-05" gives -5.
    return e == std::string::npos ? 0 : std::atoi(scientific.c_str() + e + 1);
}

// Removes the zeros that end the decimals, and the point as well when no decimal is left, keeping
// any exponent: "1.500e+03" becomes "1.5e+03" and "2.000" becomes "2". Text without a point
// returns early, so the zeros of "100" stay.
void DropTrailingZeros(std::string& text) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos) {
        return;
    }
    const std::size_t e = text.find('e');
    const std::size_t end = e == std::string::npos ? text.size() : e;
    std::size_t last = end;
    while (last > point + 1 && text[last - 1] == '0') {
        --last;
    }
    if (last == point + 1) {
        last = point;
    }
    text.erase(last, end - last);
}

// "#" keeps the point of a form without decimals.
void KeepPoint(std::string& text) {
    if (text.find('.') != std::string::npos) {
        return;
    }
    // The point goes before the exponent, "1e+03" to "1.e+03", or at the end, "5" to "5.".
    const std::size_t e = text.find('e');
    text.insert(e == std::string::npos ? text.size() : e, 1, '.');
}

template <class T>
std::string RealDigits(T magnitude, const Conversion& c, bool alternate) {
    const RkWChar letter = c.letter;
    const int precision = c.precision >= 0 ? c.precision : 6;
    std::string text;
    if (letter == u'f' || letter == u'F') {
        text = FixedDigits(magnitude, precision);
    } else if (letter == u'e' || letter == u'E') {
        text = ScientificDigits(magnitude, precision);
    } else {
        // printf's %g: the style by the exponent of the %e form at P - 1 decimals.
        const int p = precision == 0 ? 1 : precision;
        // The exponent is read after rounding, not from the raw value: 999999.6 at P 6 rounds to
        // "1.00000e+06", so x is 6 and the scientific style is chosen.
        const int x = ExponentOf(ScientificDigits(magnitude, p - 1));
        // P counts significant digits, so the fixed style gets P - 1 - x decimals: 123.456 at P 6
        // has x 2 and thus 3 decimals. The test p > x also keeps that count from going negative.
        text = p > x && x >= -4 ? FixedDigits(magnitude, p - 1 - x) : ScientificDigits(magnitude, p - 1);
        if (!alternate) {
            DropTrailingZeros(text);
        }
    }
    if (alternate) {
        KeepPoint(text);
    }
    return text;
}

// %a has no decimal form: printed by snprintf under the C locale of this
// thread, so the point is never the host's.
template <class T>
std::string HexDigits(const Conversion& c, const char* lengthModifier, T value) {
    // Made once, on the first call for each T, and kept for the life of the process. If it cannot
    // be made, the thread's current locale stays in use and there is nothing to restore.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    const locale_t previous = cLocale != static_cast<locale_t>(0) ? uselocale(cLocale) : static_cast<locale_t>(0);
    const std::string conversion = NarrowConversion(c, lengthModifier, static_cast<char>(c.letter));
    std::string text;
    const int needed = std::snprintf(nullptr, 0, conversion.c_str(), value);
    if (needed > 0) {
        text.assign(static_cast<std::size_t>(needed) + 1, '\0');
        std::snprintf(text.data(), text.size(), conversion.c_str(), value);
        text.resize(static_cast<std::size_t>(needed));
    }
    // uselocale changed the whole thread, so the earlier locale must be back before the caller
    // runs on.
    if (previous != static_cast<locale_t>(0)) {
        uselocale(previous);
    }
    return text;
}

template <class T>
void AppendFloating(std::u16string& out, const Conversion& c, T value) {
    if (c.letter == u'a' || c.letter == u'A') {
        // The modifier must match the type passed to snprintf: "L" for long double, none for
        // double.
        AppendAscii(out, HexDigits(c, std::is_same_v<T, long double> ? "L" : "", value));
        return;
    }
    const bool left = c.flags.find('-') != std::string::npos;
    const bool plus = c.flags.find('+') != std::string::npos;
    const bool space = c.flags.find(' ') != std::string::npos;
    const bool alternate = c.flags.find('#') != std::string::npos;
    const bool upper = c.letter == u'F' || c.letter == u'E' || c.letter == u'G';
    std::string sign;
    // signbit rather than a comparison with 0, so that -0.0 prints "-0.000000" and a NaN with its
    // sign bit set also gets its '-'.
    if (std::signbit(value)) {
        sign = "-";
    } else if (plus) {
        sign = "+";
    } else if (space) {
        sign = " ";
    }
    const bool finite = std::isfinite(value);
    std::string digits;
    if (std::isnan(value)) {
        digits = "nan";
    } else if (!finite) {
        digits = "inf";
    } else {
        // The sign is already set aside, so the digits are made from the magnitude alone.
        digits = RealDigits(std::fabs(value), c, alternate);
    }
    if (upper) {
        for (char& ch : digits) {
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
    }
    const std::size_t width = c.width > 0 ? static_cast<std::size_t>(c.width) : 0;
    const std::size_t length = sign.size() + digits.size();
    const std::size_t pad = width > length ? width - length : 0;
    // Zeros go between sign and digits: "%08.2f" of -3.14159 has 5 characters, so 3 zeros are
    // added to give "-0003.14". Infinity, NaN and left-aligned text are padded with spaces
    // instead.
    const bool zeros = finite && !left && c.flags.find('0') != std::string::npos;
    if (!left && !zeros) {
        out.append(pad, u' ');
    }
    AppendAscii(out, sign);
    if (zeros) {
        out.append(pad, u'0');
    }
    AppendAscii(out, digits);
    if (left) {
        out.append(pad, u' ');
    }
}

void AppendReal(std::u16string& out, const Conversion& c, va_list& args) {
    if (c.size == Size::LongDouble) {
        AppendFloating(out, c, va_arg(args, long double));
        return;
    }
    AppendFloating(out, c, va_arg(args, double));
}

// Width counts UTF-16 units, so a surrogate pair takes two. Text longer than the width is appended
// whole, and the "0" flag has no effect here.
void AppendPadded(std::u16string& out, const Conversion& c, std::u16string_view text) {
    const bool left = c.flags.find('-') != std::string::npos;
    const std::size_t width = c.width > 0 ? static_cast<std::size_t>(c.width) : 0;
    const std::size_t pad = width > text.size() ? width - text.size() : 0;
    if (!left) {
        out.append(pad, u' ');
    }
    out.append(text);
    if (left) {
        out.append(pad, u' ');
    }
}

std::u16string_view Cut(std::u16string_view text, int precision) {
    if (precision >= 0 && static_cast<std::size_t>(precision) < text.size()) {
        return text.substr(0, static_cast<std::size_t>(precision));
    }
    return text;
}

void AppendWideText(std::u16string& out, const Conversion& c, const RkWChar* text) {
    // The text is measured to its terminating null before the precision is applied, so it must be
    // terminated even for "%.3s". The precision also cuts the "(null)" that stands for a null
    // pointer.
    const std::u16string_view shown = text != nullptr ? std::u16string_view(text) : std::u16string_view(u"(null)");
    AppendPadded(out, c, Cut(shown, c.precision));
}

void AppendNarrowText(std::u16string& out, const Conversion& c, const char* text) {
    if (text == nullptr) {
        AppendWideText(out, c, nullptr);
        return;
    }
    std::u16string wide;
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    // The count includes the terminating null, so 1 means empty text. Otherwise the null is
    // written into wide and popped off again, and the precision then counts UTF-16 units, not
    // UTF-8 bytes.
    if (needed > 1) {
        wide.resize(static_cast<std::size_t>(needed));
        MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), needed);
        wide.pop_back();
    }
    AppendPadded(out, c, Cut(wide, c.precision));
}

void AppendUnit(std::u16string& out, const Conversion& c, va_list& args, bool narrow) {
    const unsigned int value = va_arg(args, unsigned int);
    RkWChar unit = static_cast<RkWChar>(value);
    if (narrow) {
        const unsigned char byte = static_cast<unsigned char>(value);
        // A single byte of 0x80 or more is no complete UTF-8 character, so it is shown as U+FFFD.
        unit = byte < 0x80 ? byte : 0xFFFD;
    }
    // The explicit length of 1 keeps a zero unit in the output, where a view made from a
    // terminated string would be empty.
    AppendPadded(out, c, std::u16string_view(&unit, 1));
}

// Parses the conversion after '%' at p; answers false when it is none this
// formatter knows (p is then left where it was).
bool ParseConversion(const RkWChar*& p, Conversion& c, va_list& args) {
    // Parsing runs on a copy, so p moves only on success. Any '*' arguments read before a failure
    // stay consumed.
    const RkWChar* q = p;
    while (*q == u'-' || *q == u'+' || *q == u' ' || *q == u'#' || *q == u'0') {
        c.flags.push_back(static_cast<char>(*q++));
    }
    if (*q == u'*') {
        ++q;
        c.width = va_arg(args, int);
        // A negative '*' width means left-aligned: -8 becomes the "-" flag and width 8. INT32_MIN
        // has no positive counterpart in an int, so it becomes INT32_MAX.
        if (c.width < 0) {
            c.flags.push_back('-');
            c.width = c.width == INT32_MIN ? INT32_MAX : -c.width;
        }
    } else if (IsDigit(*q)) {
        c.width = ReadNumber(q);
    }
    if (*q == u'.') {
        ++q;
        if (*q == u'*') {
            ++q;
            c.precision = va_arg(args, int);
        } else {
            // With no digits after the point this reads 0, so "%.f" prints no decimals.
            c.precision = ReadNumber(q);
        }
    }
    c.size = ReadSize(q);
    c.letter = *q;
    // Only a format that ends before its letter fails here. An unknown letter succeeds, and
    // AppendConversion copies it out.
    if (c.letter == 0) {
        return false;
    }
    p = q + 1;
    return true;
}

void AppendConversion(std::u16string& out, const Conversion& c, va_list& args, std::u16string_view source) {
    switch (c.letter) {
        case u'd':
        case u'i': AppendSigned(out, c, args); return;
        case u'u':
        case u'o':
        case u'x':
        case u'X': AppendUnsigned(out, c, args); return;
        case u'e':
        case u'E':
        case u'f':
        case u'F':
        case u'g':
        case u'G':
        case u'a':
        case u'A': AppendReal(out, c, args); return;
        case u'c': AppendUnit(out, c, args, c.size == Size::Short || c.size == Size::Char); return;
        // The capital letters reverse the default: %C and %S are narrow unless the size is Long32,
        // while %c and %s are wide unless it is Short or Char.
        case u'C': AppendUnit(out, c, args, c.size != Size::Long32); return;
        case u's':
            if (c.size == Size::Short || c.size == Size::Char) {
                AppendNarrowText(out, c, va_arg(args, const char*));
            } else {
                AppendWideText(out, c, va_arg(args, const RkWChar*));
            }
            return;
        case u'S':
            if (c.size == Size::Long32) {
                AppendWideText(out, c, va_arg(args, const RkWChar*));
            } else {
                AppendNarrowText(out, c, va_arg(args, const char*));
            }
            return;
        case u'p': AppendNumber(out, NarrowConversion(c, "", 'p'), va_arg(args, void*)); return;
        // The source runs from '%' to the letter, so the conversion appears in the output as it
        // was written.
        default: out.append(source); return;
    }
}

}  // namespace

std::u16string FormatWideV(const RkWChar* format, va_list args) {
    std::u16string out;
    if (format == nullptr) {
        return out;
    }
    va_list work;
    // va_list may be an array type, which turns into a pointer as a parameter and could not bind
    // to the va_list& the helpers take. The copy can, and it also leaves the caller's list unread.
    va_copy(work, args);
    for (const RkWChar* p = format; *p != 0;) {
        if (*p != u'%') {
            out.push_back(*p++);
            continue;
        }
        // Only an immediate "%%" prints one percent sign; "%5%" is parsed, found unknown and
        // copied out as text.
        if (p[1] == u'%') {
            out.push_back(u'%');
            p += 2;
            continue;
        }
        const RkWChar* start = p++;
        Conversion c;
        if (!ParseConversion(p, c, work)) {
            // The format ended inside the conversion, so everything from '%' on is copied as it
            // stands. The loop must stop here: p still points just after the '%', and going on
            // would append those units twice.
            out.append(start);
            break;
        }
        AppendConversion(out, c, work, std::u16string_view(start, static_cast<std::size_t>(p - start)));
    }
    va_end(work);
    return out;
}

std::u16string FormatWide(const RkWChar* format, ...) {
    va_list args;
    va_start(args, format);
    std::u16string out = FormatWideV(format, args);
    va_end(args);
    return out;
}
