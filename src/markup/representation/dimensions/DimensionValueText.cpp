/*
 * Turns a dimension's number into display text and builds the tolerance texts that go with it, as
 * plain text or as a small RTF document. FormatDimensionValue scales the number to its unit and
 * walks the format's levels from the highest down; FormatValueField writes one level per call and
 * hands the rest on through `remainder`. The output is gathered as pieces flagged plain or RTF,
 * and a single RTF piece turns the whole text into RTF, with the plain pieces escaped at the join.
 * FormatDimensionTolerance gets its limits and deviations from FormatDimensionValue, takes the
 * results apart with PieceOf and joins them again. Nothing is kept between calls: all state
 * travels in parameters.
 */
#include "markup/representation/dimensions/DimensionValueText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

#include "base/util/RoundToInt.h"
#include "fontmgr/RkFontMgr.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/dimension/RkDimensionFormats.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/kinds/MarkupNumberText.h"
#include "markup/richtext/RtfReader.h"
#include "win/WideFormat.h"

namespace {

// Copies unit by unit, which is enough for the ASCII digits, sign and point that to_chars writes.
std::u16string Widen(const char* first, const char* last) { return std::u16string(first, last); }

}  // namespace

char16_t SeparatorCharacter(std::uint32_t code) {
    // The code is the index, so the order is part of the file format's meaning: 6 gives ",", 11
    // gives "." and 18 gives a space. New characters can only go at the end.
    static constexpr char16_t kCharacters[] = {0,    u'/', u':', u'(', u')', u'"', u',', u'<', u'>', u'X',
                                               u'*', u'.', u';', u'+', u'[', u']', u'-', u'_', u' '};
    // A negative code cast to unsigned by a caller becomes a huge index and also ends up as 0
    // here.
    return code < sizeof kCharacters / sizeof kCharacters[0] ? kCharacters[code] : char16_t{0};
}

std::int32_t DecimalsFromPrecisionStep(double step) { return palvex::detail::PrecisionDecimals(step, 10); }

void ReduceFraction(double& numerator, double& denominator) {
    numerator = std::round(numerator);
    denominator = std::round(denominator);
    // Dividing by every common factor from 2 upwards leaves the two divided
    // by their greatest common divisor; gcd gets there without a loop as long
    // as the smaller number (a precision read from a file).
    constexpr double kExact = 9007199254740992.0;
    // Written as a negated condition so that NaN fails it and returns too. With a number below 2
    // there is nothing to divide out (1/8 stays 1/8), and above 2^53 a double no longer holds
    // every integer, so the casts below are kept to the exact range.
    if (!(numerator >= 2.0 && denominator >= 2.0 && numerator <= kExact && denominator <= kExact)) {
        return;
    }
    const auto a = static_cast<std::int64_t>(numerator);
    const auto b = static_cast<std::int64_t>(denominator);
    // 12 and 16 have the common divisor 4 and become 3 and 4. Both are at least 2 here, so the
    // divisor is never zero.
    const std::int64_t common = std::gcd(a, b);
    numerator = static_cast<double>(a / common);
    denominator = static_cast<double>(b / common);
}

bool FormatRoundedHalfEven(double number, std::u16string& text) {
    // Must come first: for an infinite number or NaN the difference below is NaN, the comparison
    // with 1e-5 is false, and the code would go on as if a half had been found.
    if (!std::isfinite(number)) {
        return false;
    }
    const double whole = std::floor(number);
    if (std::fabs(number - whole - 0.5) > 1e-5) {
        return false;
    }
    // 2.5 has the floor 2, which is even, and prints "2"; 3.5 has the floor 3 and prints "4". It
    // also holds below zero: -2.5 has the floor -3, fmod gives -1, and the result is -2.
    const double even = std::fmod(whole, 2.0) == 0.0 ? whole : whole + 1.0;
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, even, std::chars_format::fixed, 0);
    text = Widen(buffer, result.ptr);
    return true;
}

// The steps depend on their order. The leading zero and the trimming look for ".", so they run
// before the separator replaces it, and grouping comes last because it counts digits from the
// final position of the point. "1234.50" with trimming, decimal code 6 and grouping code 18
// becomes "1234.5", "1234,5" and then "1 234,5".
void ApplyNumberStyle(bool trim, std::uint32_t decimalCode, std::uint32_t groupingCode, bool dropLeadingZero,
                      std::u16string& text) {
    if (text.empty()) {
        return;
    }
    const bool sign = text[0] == u'-';
    const std::size_t firstDigit = sign ? 1 : 0;
    if (dropLeadingZero && text.size() > firstDigit + 1 && text[firstDigit] == u'0' && text[firstDigit + 1] == u'.') {
        text.erase(firstDigit, 1);
    }
    // Only a text with a point is trimmed, otherwise "100" would shrink to "1".
    if (trim && text.find(u'.') != std::u16string::npos) {
        while (!text.empty() && text.back() == u'0') {
            text.pop_back();
        }
        while (!text.empty() && text.back() == u'.') {
            text.pop_back();
        }
        // "0.00" loses its first zero above, then the other zeros and the point, and would vanish
        // without this.
        if (text.empty()) {
            text.push_back(u'0');
        }
    }
    // Searched only now, since the erasing above moves the point. The index is kept for the
    // grouping, which could not find the point again once it has been replaced.
    std::size_t point = text.find(u'.');
    const char16_t separator = SeparatorCharacter(decimalCode);
    // A code without a character leaves the "." in place rather than writing a null unit into the
    // text.
    if (point != std::u16string::npos && decimalCode != 11 && separator != 0) {
        text[point] = separator;
    }
    const char16_t grouping = SeparatorCharacter(groupingCode);
    if (groupingCode != 0 && grouping != 0) {
        const std::size_t end = point == std::u16string::npos ? text.size() : point;
        // The lowest index at which a grouping character may stand: at least one digit has to
        // remain to its left, after the sign if there is one.
        const std::size_t front = sign ? 2 : 1;
        // Working from right to left keeps the positions still to be visited unshifted. "1234567"
        // gets its first character at index 4 and the next at index 1, giving "1,234,567"; "123"
        // gets none because 3 is below 1 + 3.
        for (std::size_t at = end; at >= front + 3; at -= 3) {
            text.insert(at - 3, 1, grouping);
        }
    }
}

void ApplyZeroDeviationSign(char16_t sign, std::uint32_t mode, std::u16string& text) {
    if (mode == 1) {
        if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) {
            text[0] = sign;
        } else {
            text.insert(text.begin(), sign);
        }
    } else if (mode == 2) {
        // The search covers the whole text, not only its front, and a "-" is looked for only when
        // there is no "+".
        std::size_t at = text.find(u'+');
        if (at == std::u16string::npos) {
            at = text.find(u'-');
        }
        if (at != std::u16string::npos) {
            text.erase(at, 1);
        }
    }
}

std::u16string JoinWithSeparators(std::uint32_t openingCode, const std::u16string& upper, std::uint32_t middleCode,
                                  const std::u16string& lower, std::uint32_t closingCode) {
    std::u16string joined;
    const auto add = [&joined](std::uint32_t code) {
        if (const char16_t c = SeparatorCharacter(code); c != 0) {
            joined.push_back(c);
        }
    };
    // The opening and closing characters are written even when both texts are empty; only the
    // middle one depends on the texts.
    add(openingCode);
    joined += upper;
    if (!upper.empty() && !lower.empty()) {
        add(middleCode);
    }
    joined += lower;
    add(closingCode);
    return joined;
}

std::u16string StripRtfDocument(const std::u16string& rtf) {
    static constexpr char16_t kMarker[] = u"\\pard\\f0 ";
    const std::size_t start = rtf.find(kMarker);
    if (start == std::u16string::npos) {
        return std::u16string();
    }
    // The array size counts the terminating null, hence the minus one: the body starts right after
    // the space that ends the marker.
    const std::size_t body = start + (sizeof kMarker / sizeof kMarker[0]) - 1;
    const std::size_t end = rtf.find(u'}', body);
    // Without a "}" the rest of the text is the body. The search does not know about escaped
    // braces, so callers ask IsOwnRtfDocument first.
    return rtf.substr(body, end == std::u16string::npos ? std::u16string::npos : end - body);
}

// ---------------------------------------------------------------------------
// Value and tolerance texts.

namespace {

// Magnitudes below this count as zero, both for a whole number and for what a field leaves over.
constexpr double kZero = 1e-12;
// Numbers between this and zero are printed without "-", so rounding noise does not give a
// negative zero.
constexpr double kNegativeLimit = -1e-6;
constexpr double kPi = 3.14159265358979323846;
constexpr std::uint32_t kCombinateToleranceFormatType = 1000639;
constexpr char16_t kBodyMarker[] = u"\\pard\\f0 ";
constexpr char16_t kPlusMinus = u'\u00B1';
// A level symbol with this text is a placeholder that FormatDimensionValue replaces by the model's
// unit text.
constexpr char16_t kAutoSymbol[] = u"AUTO";

// Goes by the stored length, not by a terminator; a null pointer or a length of zero or less gives
// an empty string.
std::u16string Units(const RkString& text) {
    const RkWChar* units = text.GetText();
    return units != nullptr && text.GetLength() > 0 ? std::u16string(units, static_cast<std::size_t>(text.GetLength()))
                                                    : std::u16string();
}

RkString ToRkString(const std::u16string& text) {
    RkString out;
    if (!text.empty()) {
        out.Append(static_cast<int>(text.size()), text.data());
    }
    return out;
}

// Replaces the whole object, its font included, so a font has to be set after this call, as
// MakeRtfDocument does.
void SetText(RkStringWithFont& out, const std::u16string& text) {
    out = RkStringWithFont(ToRkString(text));
}

std::u16string Printed(const RkWChar* format, int decimals, double number) {
    return FormatWide(format, decimals, number);
}

// IsOwnRtfDocument compares the part before the font name, and StripRtfDocument looks for the
// marker at the end through its own copy of it. A change to these literals has to be made in all
// three places, and documents already stored in the old form would no longer be recognised.
std::u16string DocumentPrefix(const std::u16string& fontName) {
    return u"{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fcharset0 " + fontName +
           u";}}\\viewkind4\\uc1" + kBodyMarker;
}

// A number text and whether it is the body of an RTF document.
struct ToleranceText {
    std::u16string text;
    bool rtf = false;
};

// The piece a formatted number gives to a tolerance text: the body of an own
// document, the runs' text of any other RTF, else the plain text.
ToleranceText PieceOf(const RkStringWithFont& formatted) {
    const std::u16string units = Units(formatted);
    if (!formatted.IsRtf()) {
        return {units, false};
    }
    if (IsOwnRtfDocument(units)) {
        return {StripRtfDocument(units), true};
    }
    // The parse result is ignored: the piece is whatever text `plain` holds afterwards.
    RkString plain;
    (void)ParseRtfString(formatted, plain);
    return {Units(plain), false};
}

ToleranceText Join(std::uint32_t openingCode, const ToleranceText& upper, std::uint32_t middleCode,
                   const ToleranceText& lower, std::uint32_t closingCode) {
    // One RTF side makes the result RTF, and then a plain side has to be escaped. A side that is
    // already RTF is left alone, since a second escape would show its control words as text.
    const bool rtf = upper.rtf || lower.rtf;
    const auto as = [rtf](const ToleranceText& part) {
        return rtf && !part.rtf ? EscapePlainTextForRtf(part.text) : part.text;
    };
    // Separator characters need no escaping: none is "\", "{" or "}".
    return {JoinWithSeparators(openingCode, as(upper), middleCode, as(lower), closingCode), rtf};
}

void Emit(const ToleranceText& piece, RkStringWithFont& out, const RkMarkupTessParam& param) {
    if (piece.rtf) {
        MakeRtfDocument(piece.text, out, param);
    } else {
        SetText(out, piece.text);
    }
}

// The sign of a symmetric tolerance in place of its "+", or in front.
void PutPlusMinus(ToleranceText& piece) {
    const std::u16string sign = piece.rtf ? EscapePlainTextForRtf(std::u16string(1, kPlusMinus))
                                          : std::u16string(1, kPlusMinus);
    if (!piece.text.empty() && piece.text[0] == u'+') {
        piece.text.replace(0, 1, sign);
    } else {
        piece.text.insert(0, sign);
    }
}

}  // namespace

bool palvex::detail::ValueTextPieces::HasRtf() const {
    return std::any_of(pieces.begin(), pieces.end(), [](const Piece& p) { return p.rtf; });
}

std::u16string palvex::detail::ValueTextPieces::Joined() const {
    // Decided over all pieces before the first is appended, because a plain piece at the front
    // needs escaping even if the RTF piece comes last.
    const bool rtf = HasRtf();
    std::u16string joined;
    for (const Piece& p : pieces) {
        joined += rtf && !p.rtf ? EscapePlainTextForRtf(p.text) : p.text;
    }
    return joined;
}

std::u16string EscapePlainTextForRtf(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        if (c == u'\\' || c == u'{' || c == u'}') {
            out.push_back(u'\\');
            out.push_back(c);
        } else if (c < 129) {
            out.push_back(c);
        } else {
            // The rule of EscapeTextForRtf for characters beyond ASCII.
            out += FormatWide(u"\\u%u?", static_cast<unsigned>(c));
        }
    }
    return out;
}

bool IsOwnRtfDocument(const std::u16string& rtf) {
    // Built with an empty font name so that the text up to ";}}" is exactly the fixed part before
    // any name; the name itself may differ between documents.
    const std::u16string head = DocumentPrefix(std::u16string());
    const std::size_t fontAt = head.find(u";}}");
    // An empty or shorter text already fails here, so the size() - 1 at the end cannot wrap
    // around.
    if (rtf.compare(0, fontAt, head, 0, fontAt) != 0) {
        return false;
    }
    const std::size_t marker = rtf.find(kBodyMarker);
    if (marker == std::u16string::npos) {
        return false;
    }
    const std::size_t body = marker + std::char_traits<char16_t>::length(kBodyMarker);
    // StripRtfDocument ends the body at its first "}": that must be the document's end.
    return rtf.find(u'}', body) == rtf.size() - 1;
}

void MakeRtfDocument(const std::u16string& body, RkStringWithFont& out, const RkMarkupTessParam& param) {
    const RkString& font =
        !param.SourceFontName.IsEmpty() && param.ForceDefaultFont == 0 ? param.SourceFontName : param.DefaultFontName;
    std::u16string name = Units(font);
    // Runs before the filter below, so that whatever it puts into the name is filtered as well.
    FontLibGetFontNameForRTF(name);
    // A font name ends at ";" in the table; braces in it would end the table.
    std::u16string safeName;
    for (const char16_t c : name) {
        if (c != u';' && c != u'{' && c != u'}' && c != u'\\') {
            safeName.push_back(c);
        }
    }
    // `body` is written as it stands and must already be RTF source; plain text has to go through
    // EscapePlainTextForRtf first.
    SetText(out, DocumentPrefix(safeName) + body + u"}");
    out.SetFont(RkString(kRtfCodeFontName));
}

void FormatValueField(double& remainder, double factor, const RkWChar* symbol, bool lastField, bool showZeroFields,
                      const palvex::detail::ValueFieldSettings& settings, palvex::detail::ValueTextPieces& text) {
    // A level factor of zero would divide by zero. The field is skipped with no text at all, and
    // `remainder` stays as it was for the next one.
    if (std::fabs(factor) < kZero) {
        return;
    }
    const RkDimValueFormat& format = *settings.format;
    const double q = remainder / factor;
    // A field that is not the last takes only whole units and leaves the rest: with 30 left and a
    // factor of 12, q is 2.5, whole is 2 and the remainder 0.5, which is scaled back to 6 at the
    // end. The last field takes q whole, so nothing remains.
    double whole = lastField ? q : std::floor(q);
    remainder = q - whole;
    // Also true for an earlier field that uses up the number. Such a field is printed like the
    // last one, with decimals and trimming.
    const bool final = std::fabs(remainder) < kZero || lastField;
    const bool dropLeadingZero = final && format.leadingZeroMode != 2;

    std::u16string fraction;
    bool rtfFraction = false;
    // Here the precision is a denominator. With 16 and q = 2.75 the numerator is 12,
    // ReduceFraction makes it 3/4, and whole is 2.
    if (lastField && !settings.decimalStep) {
        double denominator = settings.denominator;
        double numerator = RoundToInt(denominator * (q - std::floor(q)));
        whole = std::floor(q);
        // A fraction that rounds up to a full unit is carried over: 2.99 in sixteenths gives
        // 16/16, printed as 3. The test has to come before the reduction, which would turn the
        // pair into 1/1.
        if (numerator == denominator) {
            whole += 1.0;
        } else if (numerator != 0.0) {
            ReduceFraction(numerator, denominator);
            if (format.fractionStyle == 1) {
                fraction = FormatWide(u"%.0f/%.0f", numerator, denominator);
            } else {
                // This style exists only as RTF control words, so it makes the whole number an RTF
                // text.
                fraction = FormatWide(u"\\fractionnumerator2 %.0f\\fractiondenominator %.0f\\fractionend", numerator,
                                      denominator);
                rtfFraction = true;
            }
        }
    }

    const std::uint32_t decimalCode = static_cast<std::uint32_t>(format.decimalSeparator);
    // Code 0 switches grouping off in ApplyNumberStyle.
    const std::uint32_t groupingCode = format.digitGrouping == 2 ? static_cast<std::uint32_t>(format.groupSeparator) : 0;
    std::u16string number;
    bool printed = false;
    // A zero deviation without its leading zero: two decimals print "0.00" and leave ".00", which
    // trimming turns into "0". With no decimals nothing is left, yet the field still counts as
    // printed and keeps its symbol.
    if (settings.zeroTolerance && lastField && whole == 0.0 && dropLeadingZero) {
        number = Printed(u"%.*f", settings.decimals, 0.0);
        number.erase(0, 1);
        ApplyNumberStyle(final && settings.trailingZeroMode == 1, decimalCode, groupingCode, false, number);
        printed = true;
    } else if (whole != 0.0 || showZeroFields) {
        std::int32_t decimals = settings.decimals;
        bool trim = settings.trailingZeroMode == 1;
        // A zero that would be trimmed down to "0" is printed with one decimal instead, as "0.0",
        // or ".0" when the leading zero is dropped.
        if (format.zeroValueDecimals == 2 && trim && whole == 0.0) {
            decimals = 1;
            trim = false;
        }
        // Fields before the final one hold whole units, and a fraction is written separately, so
        // neither prints decimals.
        const int shown = final && settings.decimalStep ? decimals : 0;
        // FormatRoundedHalfEven leaves `number` untouched when it answers false, so the normal
        // printing takes over for numbers that are not halves.
        if (!(settings.halvesToEven && shown == 0 && FormatRoundedHalfEven(whole, number))) {
            number = Printed(u"%.*f", shown, whole);
        }
        ApplyNumberStyle(final && trim, decimalCode, groupingCode, dropLeadingZero, number);
        printed = true;
    }
    // `number` is empty for a suppressed zero, and AddPlain then adds no piece. 0.75 in quarters
    // can so appear as "3/4" without a "0" before it.
    text.AddPlain(number);

    const std::u16string fieldSymbol = symbol != nullptr ? std::u16string(symbol) : std::u16string();
    bool symbolWritten = false;
    if (!fraction.empty()) {
        if (format.option28 == 1 && !fieldSymbol.empty() && printed) {
            // The symbol stands between the whole number and the fraction, once.
            text.AddPlain(fieldSymbol);
            symbolWritten = true;
        } else if (printed) {
            // Separates whole number and fraction, as in "2 3/4"; without it the text would read
            // "23/4".
            text.AddPlain(u" ");
        }
        if (rtfFraction) {
            text.AddRtf(fraction);
        } else {
            text.AddPlain(fraction);
        }
    }
    if ((printed || !fraction.empty()) && !symbolWritten) {
        text.AddPlain(fieldSymbol);
    }
    if (lastField && !settings.suffix.empty()) {
        text.AddPlain(u" " + settings.suffix);
    }
    // Back from units of this field to displayed units, which the next field divides by its own
    // factor.
    remainder *= factor;
}

std::int32_t FormatDimensionValue(double value, const RkgCountedPtr<RkDimValue>& part, std::uint32_t mode,
                                  std::uint8_t tolerance, RkStringWithFont& out, double& factor,
                                  const RkMarkupTessParam& param) {
    factor = 1.0;
    out = RkStringWithFont();
    const RkDimValue* const dim = part.GetPointer();
    const bool isTolerance = tolerance != 0;
    std::u16string suffix;
    // The extra text goes with the value itself only; deviations are formatted without it.
    if (dim != nullptr && !isTolerance && !dim->toleranceFormat.IsNull() &&
        dim->toleranceFormat->IsOfType(kCombinateToleranceFormatType)) {
        suffix = Units(dim->firstValueString);
    }

    if (dim != nullptr && dim->valueKind == 2 && !isTolerance) {
        if (dim->valueText.GetText() == nullptr || dim->valueText.GetLength() == 0) {
            // An empty fixed text is reported before the suffix is considered, so the suffix does
            // not appear on its own.
            return 1;
        }
        out = dim->valueText;
        if (suffix.empty()) {
            return 0;
        }
        const std::u16string fixed = Units(dim->valueText);
        if (!dim->valueText.IsRtf()) {
            RkStringWithFont joined(ToRkString(fixed + u" " + suffix));
            // The joined string is a new object, so the font of the fixed text has to be carried
            // over.
            joined.SetFont(dim->valueText.GetFont());
            out = joined;
        } else if (IsOwnRtfDocument(fixed)) {
            MakeRtfDocument(StripRtfDocument(fixed) + u" " + EscapePlainTextForRtf(suffix), out, param);
        } else {
            // A document of another writer keeps its groups: the suffix goes before its final "}".
            std::u16string document = fixed;
            const std::size_t end = document.rfind(u'}');
            document.insert(end == std::u16string::npos ? document.size() : end,
                            u" " + EscapePlainTextForRtf(suffix));
            SetText(out, document);
            out.SetFont(RkString(kRtfCodeFontName));
        }
        return 0;
    }

    const RkDimValueFormat* const format = dim != nullptr ? dim->valueFormat.GetPointer() : nullptr;
    // Past this point `dim` cannot be null, since `format` was read from it; the code below relies
    // on that.
    if (format == nullptr || format->valueKind < 0) {
        SetText(out, FormatWide(u"%*.*f", param.DefaultFieldWidth, param.DefaultPrecision, value));
        return -1;
    }

    double number = value * format->valueFactor;
    // Says which angle unit the number arrives in, so the angle cases below convert only when the
    // unit differs. For a deviation this matches FormatDimensionTolerance, which converts to
    // radians under the same kind of the format.
    const bool radians = isTolerance ? format->valueKind == 2 : dim->valueKind == 0 || dim->valueKind == 3;
    const bool zeroTolerance = isTolerance && std::fabs(number) < kZero;
    bool autoUnit = false;
    // Each conversion of `number` stores its inverse in `factor`. For unit 2, 50.8 becomes 2 and
    // the factor 25.4 leads back; a case that converts nothing keeps the factor 1.
    switch (format->unitCode) {
        case -1: {
            // A model unit factor of zero counts as 1, which avoids a division by zero.
            const double unit = param.ModelUnitFactor == 0.0 ? 1.0 : param.ModelUnitFactor;
            number /= unit;
            factor = unit;
            autoUnit = true;
            break;
        }
        case 2:
            number /= 25.4;
            factor = 25.4;
            break;
        case 3:
            if (!radians) {
                number *= kPi / 180.0;
                factor = 180.0 / kPi;
            }
            break;
        case 4:
            if (radians) {
                number *= 180.0 / kPi;
                // Converted degrees snap to a near integer (45 stays 45).
                if (std::fabs(std::ceil(number) - number) < 1e-6) {
                    number = std::ceil(number);
                } else if (std::fabs(number - std::floor(number)) < 1e-6) {
                    number = std::floor(number);
                }
                factor = kPi / 180.0;
            }
            break;
        case 5:
            if (radians) {
                number *= 200.0 / kPi;
                factor = kPi / 200.0;
            } else {
                number *= 200.0 / 180.0;
                factor = 0.9;
            }
            break;
        default:
            break;
    }

    palvex::detail::ValueFieldSettings settings;
    settings.format = format;
    settings.decimalStep = dim->precisionGiven != 0;
    // A deviation uses its own precision when the part has one, otherwise that of the value.
    const double precision =
        isTolerance && dim->tolerancePrecision != nullptr ? *dim->tolerancePrecision : dim->precision;
    // The same number serves two readings: as a step, 0.01 gives 2 decimals; otherwise it is the
    // denominator of the fraction, such as 16.
    settings.decimals = settings.decimalStep ? DecimalsFromPrecisionStep(precision) : 0;
    settings.denominator = precision;
    settings.trailingZeroMode = format->trailingZeroMode;
    // For deviations the mode overrules the format: 1 trims trailing zeros, 0 keeps them unless
    // the deviation is zero, and other modes leave the format's setting.
    if (isTolerance) {
        if (mode == 1) {
            settings.trailingZeroMode = 1;
        } else if (mode == 0 && !zeroTolerance) {
            settings.trailingZeroMode = 2;
        }
    }
    settings.zeroTolerance = zeroTolerance;
    settings.halvesToEven = dim->valueKind == 3;
    settings.suffix = suffix;

    // The sign comes from the limit alone; the digits are always those of the magnitude.
    const bool negative = number < kNegativeLimit;
    double remainder = std::fabs(number);
    const bool showSymbols =
        !(isTolerance && format->unitCode == -1 && format->levelCount < 2 && format->valueKind != 0 &&
          format->valueKind != 3);

    palvex::detail::ValueTextPieces text;
    // The clamp keeps the index i - 1 within the level arrays. With no levels the loop does not
    // run and the text holds at most a sign.
    const std::int32_t count = std::min<std::int32_t>(format->levelCount, RkDimValueFormat::kLevelCount);
    bool showZero = format->zeroLevelMode == 2;
    // Has to live as long as the loop, because `symbol` may point into it.
    const std::u16string unitText = Units(param.ModelUnitText);
    // Levels run from the largest unit to the smallest. With factors 12 and 1, the number 30 gives
    // 2 in field 2 and passes 6 on to field 1.
    for (std::int32_t i = count; i >= 1; --i) {
        const RkWChar* symbol = showSymbols ? format->levelSymbols[i - 1] : nullptr;
        if (symbol != nullptr && i == 1 && autoUnit && std::u16string(symbol) == kAutoSymbol) {
            symbol = unitText.c_str();
        }
        if (i == 2 && remainder < kZero && count > 2) {
            showZero = false;
        }
        // Field 1 always ends the number, whatever last field a file gives.
        const bool last = i == static_cast<std::int32_t>(dim->valueCount) || i == 1;
        bool showThis = showZero;
        if (last) {
            // A number that is zero altogether still has to show a "0", even when zero fields are
            // otherwise left out.
            if (format->zeroLevelMode != 2 && std::fabs(number) < kZero) {
                showThis = true;
            }
            if (symbol != nullptr && symbol[0] == u' ') {
                symbol = nullptr;
            }
        }
        FormatValueField(remainder, format->levelFactors[i - 1], symbol, last, showThis, settings, text);
        if (last) {
            break;
        }
        // When zero fields are shown, the loop ends as soon as nothing is left, so the smaller
        // fields do not add zeros of their own.
        if (remainder < kZero && format->zeroLevelMode == 2) {
            break;
        }
        if (std::fabs(number) >= kZero && remainder < kZero) {
            showZero = false;
        }
    }

    // The fields work on the magnitude, so the sign is put in front once all are written. A
    // deviation gets a "+" even when it is zero; PutPlusMinus and ApplyZeroDeviationSign rely on
    // finding it there.
    if (negative) {
        text.pieces.insert(text.pieces.begin(), {u"-", false});
    } else if (isTolerance) {
        text.pieces.insert(text.pieces.begin(), {u"+", false});
    }
    if (text.HasRtf()) {
        MakeRtfDocument(text.Joined(), out, param);
    } else {
        SetText(out, text.Joined());
    }
    return 0;
}

std::int32_t FormatDimensionTolerance(const RkMarkupTessParam& param, double value,
                                      const RkgCountedPtr<RkDimValue>& part, RkStringWithFont& upper,
                                      RkStringWithFont& lower, std::uint16_t& opening, std::uint16_t& closing,
                                      double& upperDeviation, double& lowerDeviation, double& heightRatio) {
    // These are reset before the first early return, so a caller gets defined values with -1. The
    // two bracket characters are not reset: kinds other than 2, 4 and 7 leave the caller's values.
    upperDeviation = 0.0;
    lowerDeviation = 0.0;
    upper = RkStringWithFont();
    lower = RkStringWithFont();
    heightRatio = 1.0;
    const RkDimValue* const dim = part.GetPointer();
    if (dim == nullptr) {
        return -1;
    }
    const RkSimpleToleranceFormat* const format =
        palvex::detail::DisplayedToleranceFormat(dim->toleranceFormat.GetPointer());
    if (format == nullptr) {
        return -1;
    }
    heightRatio = format->sizeRatio;
    const RkDimValueFormat* const valueFormat = dim->valueFormat.GetPointer();
    if (valueFormat == nullptr) {
        return -1;
    }
    const std::int32_t kind = format->kind;
    if (kind == 2 || kind == 4 || kind == 7) {
        opening = SeparatorCharacter(static_cast<std::uint32_t>(format->openingCharacter));
        closing = SeparatorCharacter(static_cast<std::uint32_t>(format->closingCharacter));
    }
    upperDeviation = dim->firstValueParameter;
    lowerDeviation = dim->secondValueParameter;
    // For this kind the deviations are stored in degrees, while FormatDimensionValue takes
    // radians: 0.5 becomes about 0.00873.
    if (valueFormat->valueKind == 2) {
        upperDeviation *= kPi / 180.0;
        lowerDeviation *= kPi / 180.0;
    }
    const std::uint32_t before = static_cast<std::uint32_t>(format->firstPartOpening);
    const std::uint32_t between = static_cast<std::uint32_t>(format->partSeparator);
    const std::uint32_t after = static_cast<std::uint32_t>(format->secondPartClosing);
    const std::uint32_t mode = static_cast<std::uint32_t>(format->valueMode);

    // These kinds show stored texts and do no number formatting. Kinds that make one text or one
    // line put it into `lower` and leave `upper` empty, here as well as below.
    if (kind == 5 || kind == 6 || kind == 7) {
        const ToleranceText upperText{Units(dim->firstValueString), false};
        const ToleranceText lowerText{Units(dim->secondValueString), false};
        if (kind == 5) {
            Emit(upperText, lower, param);
        } else if (kind == 6) {
            Emit(Join(before, upperText, between, lowerText, after), lower, param);
        } else {
            Emit(upperText, upper, param);
            Emit(lowerText, lower, param);
        }
        return 0;
    }

    // Formats one number and takes it apart again, so that it can be joined without nesting one
    // RTF document in another.
    const auto formatted = [&](double number, std::uint8_t asTolerance) {
        RkStringWithFont text;
        double unused = 0.0;
        (void)FormatDimensionValue(number, part, mode, asTolerance, text, unused, param);
        return PieceOf(text);
    };

    // Limits are formatted as values, not deviations, so they get no "+". Both deviations carry
    // their own sign and are added: 10 with 0.2 and -0.1 gives 10.2 and 9.9.
    if (kind == 3 || kind == 4) {
        const ToleranceText upperText = formatted(value + upperDeviation, 0);
        const ToleranceText lowerText = formatted(value + lowerDeviation, 0);
        if (kind == 3) {
            Emit(Join(before, upperText, between, lowerText, after), lower, param);
        } else {
            Emit(upperText, upper, param);
            Emit(lowerText, lower, param);
        }
        return 1;
    }

    // Equal and opposite deviations, such as 0.1 and -0.1, become the single text "±0.1". Two zero
    // deviations meet the condition as well.
    if (std::fabs(upperDeviation + lowerDeviation) < kZero && format->zeroSumMode == 1) {
        ToleranceText symmetric = formatted(std::fabs(lowerDeviation), 1);
        PutPlusMinus(symmetric);
        // Only the brackets of this format enclose it: a line form leaves the caller's values alone.
        if (kind == 2 && (opening != 0 || closing != 0)) {
            const auto bracket = [&symmetric](std::uint16_t c) {
                // A count of 0 gives an empty string, so an absent bracket adds nothing.
                const std::u16string one(c != 0 ? 1 : 0, static_cast<char16_t>(c));
                return symmetric.rtf ? EscapePlainTextForRtf(one) : one;
            };
            symmetric.text = bracket(opening) + symmetric.text + bracket(closing);
            // The brackets are now part of the text; clearing them keeps them from being handed
            // back a second time.
            opening = 0;
            closing = 0;
        }
        Emit(symmetric, lower, param);
        return 0;
    }
    const std::uint32_t zeroMode = static_cast<std::uint32_t>(format->option16);
    const auto deviation = [&](double number, char16_t sign) {
        // Mode 3 leaves a zero deviation out. The empty text also makes JoinWithSeparators drop
        // the middle character.
        if (std::fabs(number) < kZero && zeroMode == 3) {
            return ToleranceText();
        }
        ToleranceText text = formatted(number, 1);
        // A zero is formatted with "+" on both sides. Mode 1 puts in the sign of the side, so the
        // lower one reads "-0", and mode 2 removes it.
        if (std::fabs(number) < kZero) {
            ApplyZeroDeviationSign(sign, zeroMode, text.text);
        }
        return text;
    };
    const ToleranceText upperText = deviation(upperDeviation, u'+');
    const ToleranceText lowerText = deviation(lowerDeviation, u'-');
    if (kind == 1) {
        Emit(Join(before, upperText, between, lowerText, after), lower, param);
    } else {
        Emit(upperText, upper, param);
        Emit(lowerText, lower, param);
    }
    return 0;
}

void PrependToValueText(const std::u16string& leading, RkStringWithFont& text, const RkMarkupTessParam& param) {
    if (leading.empty()) {
        return;
    }
    // A copy, needed because `text` is both the source and the target below.
    const std::u16string units = Units(text);
    if (text.IsRtf()) {
        if (IsOwnRtfDocument(units)) {
            // The document is built anew rather than edited, so its font name comes from `param`
            // again.
            MakeRtfDocument(EscapePlainTextForRtf(leading) + StripRtfDocument(units), text, param);
            return;
        }
        // Another writer's document: the text goes right after its body marker, else in front of it all.
        std::u16string document = units;
        const std::size_t marker = document.find(kBodyMarker);
        const std::size_t at =
            marker == std::u16string::npos ? 0 : marker + std::char_traits<char16_t>::length(kBodyMarker);
        document.insert(at, EscapePlainTextForRtf(leading));
        const RkString font = text.GetFont();
        text = RkStringWithFont(ToRkString(document));
        text.SetFont(font);
        return;
    }
    // Taken as a copy before the assignment replaces `text` together with its font.
    const RkString font = text.GetFont();
    text = RkStringWithFont(ToRkString(leading + units));
    text.SetFont(font);
}
