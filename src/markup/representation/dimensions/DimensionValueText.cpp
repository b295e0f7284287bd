#include "markup/representation/dimensions/DimensionValueText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

#include "markup/kinds/MarkupNumberText.h"

namespace {

std::u16string Widen(const char* first, const char* last) { return std::u16string(first, last); }

}  // namespace

char16_t SeparatorCharacter(std::uint32_t code) {
    static constexpr char16_t kCharacters[] = {0,    u'/', u':', u'(', u')', u'"', u',', u'<', u'>', u'X',
                                               u'*', u'.', u';', u'+', u'[', u']', u'-', u'_', u' '};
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
    if (!(numerator >= 2.0 && denominator >= 2.0 && numerator <= kExact && denominator <= kExact)) {
        return;
    }
    const auto a = static_cast<std::int64_t>(numerator);
    const auto b = static_cast<std::int64_t>(denominator);
    const std::int64_t common = std::gcd(a, b);
    numerator = static_cast<double>(a / common);
    denominator = static_cast<double>(b / common);
}

bool FormatRoundedHalfEven(double number, std::u16string& text) {
    if (!std::isfinite(number)) {
        return false;
    }
    const double whole = std::floor(number);
    if (std::fabs(number - whole - 0.5) > 1e-5) {
        return false;
    }
    const double even = std::fmod(whole, 2.0) == 0.0 ? whole : whole + 1.0;
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, even, std::chars_format::fixed, 0);
    text = Widen(buffer, result.ptr);
    return true;
}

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
    if (trim && text.find(u'.') != std::u16string::npos) {
        while (!text.empty() && text.back() == u'0') {
            text.pop_back();
        }
        while (!text.empty() && text.back() == u'.') {
            text.pop_back();
        }
        if (text.empty()) {
            text.push_back(u'0');
        }
    }
    std::size_t point = text.find(u'.');
    const char16_t separator = SeparatorCharacter(decimalCode);
    if (point != std::u16string::npos && decimalCode != 11 && separator != 0) {
        text[point] = separator;
    }
    const char16_t grouping = SeparatorCharacter(groupingCode);
    if (groupingCode != 0 && grouping != 0) {
        const std::size_t end = point == std::u16string::npos ? text.size() : point;
        const std::size_t front = sign ? 2 : 1;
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
    const std::size_t body = start + (sizeof kMarker / sizeof kMarker[0]) - 1;
    const std::size_t end = rtf.find(u'}', body);
    return rtf.substr(body, end == std::u16string::npos ? std::u16string::npos : end - body);
}
