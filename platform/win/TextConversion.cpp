#include "win/TextConversion.h"

#include <limits>
#include <string>

namespace {

bool IsHighSurrogate(RkWChar unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(RkWChar unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::size_t Utf8Length(char32_t codePoint) {
    if (codePoint < 0x80) return 1;
    if (codePoint < 0x800) return 2;
    if (codePoint < 0x10000) return 3;
    return 4;
}

void AppendUtf8(char32_t codePoint, std::string& out) {
    const std::size_t n = Utf8Length(codePoint);
    if (n == 1) {
        out.push_back(static_cast<char>(codePoint));
        return;
    }
    static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    char bytes[4];
    for (std::size_t i = n - 1; i > 0; --i) {
        bytes[i] = static_cast<char>(0x80 | (codePoint & 0x3F));
        codePoint >>= 6;
    }
    bytes[0] = static_cast<char>(kLead[n] | codePoint);
    out.append(bytes, n);
}

// The UTF-8 form of `count` units; false at an unpaired surrogate.
bool ToUtf8(const RkWChar* text, std::size_t count, std::string& out) {
    for (std::size_t i = 0; i < count; ++i) {
        const RkWChar unit = text[i];
        if (IsLowSurrogate(unit)) {
            return false;
        }
        if (!IsHighSurrogate(unit)) {
            AppendUtf8(unit, out);
            continue;
        }
        if (i + 1 == count || !IsLowSurrogate(text[i + 1])) {
            return false;
        }
        const char32_t high = unit - 0xD800u;
        const char32_t low = text[++i] - 0xDC00u;
        AppendUtf8(0x10000u + (high << 10) + low, out);
    }
    return true;
}

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one sequence at `text[i]`; a byte that starts no valid sequence
// answers U+FFFD and moves on by one byte.
char32_t DecodeOne(const unsigned char* text, std::size_t count, std::size_t& i) {
    const unsigned char lead = text[i++];
    if (lead < 0x80) {
        return lead;
    }
    int trail = 0;
    char32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        codePoint = lead & 0x07;
    } else {
        return kReplacement;
    }
    const std::size_t start = i;
    for (int k = 0; k < trail; ++k) {
        if (i == count || (text[i] & 0xC0) != 0x80) {
            i = start;
            return kReplacement;
        }
        codePoint = (codePoint << 6) | (text[i++] & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint < kSmallest[trail] || codePoint > 0x10FFFF || surrogate) {
        i = start;
        return kReplacement;
    }
    return codePoint;
}

void AppendUtf16(char32_t codePoint, std::u16string& out) {
    if (codePoint < 0x10000) {
        out.push_back(static_cast<RkWChar>(codePoint));
        return;
    }
    codePoint -= 0x10000;
    out.push_back(static_cast<RkWChar>(0xD800 | (codePoint >> 10)));
    out.push_back(static_cast<RkWChar>(0xDC00 | (codePoint & 0x3FF)));
}

}  // namespace

namespace {

// The Windows answer of both conversions: the unit count needed when outSize is
// 0, else the units copied, or 0 when they do not fit (or pass an int).
template <class Text, class Unit>
int HandOut(const Text& converted, Unit* out, int outSize) {
    if (converted.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return 0;
    }
    const int needed = static_cast<int>(converted.size());
    if (outSize == 0) {
        return needed;
    }
    if (out == nullptr || needed > outSize) {
        return 0;
    }
    converted.copy(out, converted.size());
    return needed;
}

}  // namespace

int MultiByteToWideChar(std::uint32_t /*codePage*/, std::uint32_t /*flags*/, const char* text, int length,
                        RkWChar* out, int outSize) {
    if (text == nullptr || length == 0 || length < -1 || outSize < 0) {
        return 0;
    }
    const std::size_t count =
        length == -1 ? std::char_traits<char>::length(text) + 1 : static_cast<std::size_t>(length);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::u16string converted;
    converted.reserve(count);
    for (std::size_t i = 0; i < count;) {
        AppendUtf16(DecodeOne(bytes, count, i), converted);
    }
    return HandOut(converted, out, outSize);
}

int WideCharToMultiByte(std::uint32_t /*codePage*/, std::uint32_t /*flags*/, const RkWChar* text, int length,
                        char* out, int outSize, const char* /*defaultChar*/, int* usedDefaultChar) {
    if (usedDefaultChar != nullptr) {
        *usedDefaultChar = 0;
    }
    if (text == nullptr || length == 0 || length < -1 || outSize < 0) {
        return 0;
    }
    const std::size_t count =
        length == -1 ? std::char_traits<RkWChar>::length(text) + 1 : static_cast<std::size_t>(length);
    std::string converted;
    if (!ToUtf8(text, count, converted)) {
        return 0;
    }
    return HandOut(converted, out, outSize);
}
