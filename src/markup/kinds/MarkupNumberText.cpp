/*
 * Reads decimal numbers out of UTF-16 text and works out how many decimals a precision calls for.
 * Reading as a double takes three steps: skip white space, cut the longest numeric prefix into
 * narrow characters, and hand that to std::from_chars. Integers are gathered digit by digit
 * instead, and the comma variant rewrites a copy before taking the double path. Nothing here
 * reports an error: null text or text without a number simply gives zero, so a caller cannot tell
 * "0" from "abc".
 */
#include "markup/kinds/MarkupNumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool IsSpace(RkWChar c) noexcept { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

bool IsDigit(RkWChar c) noexcept { return c >= u'0' && c <= u'9'; }

// The position after the white space that opens the text.
const RkWChar* SkipSpace(const RkWChar* p) noexcept {
    while (*p != 0 && IsSpace(*p)) {
        ++p;
    }
    return p;
}

// The longest prefix of `p` that reads as a decimal number, as narrow text
// that std::from_chars takes (no "+"); empty when there is none.
std::string NumberPrefix(const RkWChar* p) {
    std::string digits;
    if (*p == u'+' || *p == u'-') {
        if (*p == u'-') {
            digits.push_back('-');
        }
        ++p;
    }
    // At least one digit must stand before or after the point: "5." and ".5" are numbers, while
    // "-" and "." alone give the empty string.
    bool any = false;
    while (IsDigit(*p)) {
        digits.push_back(static_cast<char>(*p++));
        any = true;
    }
    if (*p == u'.') {
        ++p;
        digits.push_back('.');
        while (IsDigit(*p)) {
            digits.push_back(static_cast<char>(*p++));
            any = true;
        }
    }
    if (!any) {
        return {};
    }
    // An exponent counts only when a digit follows it, so it is gathered apart and joined at the
    // end: "2e+3mm" gives "2e+3", but "2em" and "2e+" give just "2".
    if (*p == u'e' || *p == u'E') {
        const RkWChar* q = p + 1;
        std::string exponent = "e";
        if (*q == u'+' || *q == u'-') {
            exponent.push_back(static_cast<char>(*q++));
        }
        if (IsDigit(*q)) {
            while (IsDigit(*q)) {
                exponent.push_back(static_cast<char>(*q++));
            }
            digits += exponent;
        }
    }
    return digits;
}

double ParseNumber(const RkWChar* units) {
    if (units == nullptr) {
        return 0.0;
    }
    const std::string digits = NumberPrefix(SkipSpace(units));
    if (digits.empty()) {
        return 0.0;
    }
    double value = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // std::from_chars leaves value unchanged when the result is out of range, so without this
    // branch "1e999" would come back as 0.0.
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the doubles: the signed infinity or zero that the C
        // library's conversion answers.
        const bool negative = digits[0] == '-';
        if (digits.find("e-") != std::string::npos) {
            return negative ? -0.0 : 0.0;
        }
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return value;
}

}  // namespace

namespace palvex::detail {

std::int32_t PrecisionDecimals(double precision, int printedDecimals) {
    // Fixed notation of the largest double takes 309 digits before the point.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof(text), precision, std::chars_format::fixed, printedDecimals);
    // The largest double with its sign and point takes 311 characters, which leaves room for 89
    // decimals; a request that does not fit ends here with 0.
    if (result.ec != std::errc()) {
        return 0;
    }
    // std::to_chars writes no terminating zero, so result.ptr is the only end of the text. The
    // scan wants the digit 1 and not the first nonzero digit: 0.001 prints as "0.001000", index 4,
    // and gives 3, while 0.05 has no 1 and gives 0.
    for (const char* p = text; p != result.ptr; ++p) {
        if (*p == '1') {
            const auto position = static_cast<std::int32_t>(p - text);
            return position > 0 ? position - 1 : 0;
        }
    }
    return 0;
}

std::int32_t TextToInteger(const RkString& text) {
    const RkWChar* p = text.GetText();
    if (p == nullptr) {
        return 0;
    }
    p = SkipSpace(p);
    bool negative = false;
    if (*p == u'+' || *p == u'-') {
        negative = *p == u'-';
        ++p;
    }
    // 2147483648, the magnitude of the smallest 32-bit integer and one more than the largest.
    // Holding the value there at each step keeps the next multiplication by ten far inside 64
    // bits, however many digits follow.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    while (IsDigit(*p)) {
        value = value * 10 + (*p - u'0');
        if (value > kLimit) {
            value = kLimit;
        }
        ++p;
    }
    if (negative) {
        // The limit itself fits once negated, so "-9999999999" gives -2147483648; on the positive
        // side the limit has to drop to 2147483647.
        return static_cast<std::int32_t>(-value);
    }
    return value >= kLimit ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(value);
}

double TextToDouble(const RkString& text) { return ParseNumber(text.GetText()); }

double ValueTextNumber(const RkString& text) {
    const RkWChar* const units = text.GetText();
    if (units == nullptr) {
        return 0.0;
    }
    // The comma is replaced in a copy, so the caller's text stays as it was. The null test above
    // has to come first, because a string cannot be built from a null pointer.
    std::u16string copy(units);
    const std::size_t comma = copy.find(u',');
    if (comma != std::u16string::npos) {
        // Only the first comma changes: "12,5" reads as 12.5, and "1,234,5" becomes "1.234,5" and
        // reads as 1.234.
        copy[comma] = u'.';
    }
    return ParseNumber(copy.c_str());
}

}  // namespace palvex::detail
