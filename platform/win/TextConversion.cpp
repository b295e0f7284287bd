/*
 * Converts between UTF-8 and UTF-16, whatever code page and flags are passed. Both directions
 * build the whole result in a temporary string, and HandOut then decides between reporting its
 * size, copying it and refusing. A call that only asks for the size therefore costs a full
 * conversion. Every failure answers 0.
 */
#include "win/TextConversion.h"

#include <limits>
#include <string>

#include "rkgeom/core/RkgUtf8.h"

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
    // Indexed by the byte count; entries 0 and 1 are fillers, as a single byte has returned above.
    static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    char bytes[4];
    // Fills from the last byte back, six bits at a time, so what remains belongs to the lead byte.
    // U+20AC gives 0xAC, then 0x82, and leaves 2 for the lead 0xE2.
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
        // A valid pair is consumed whole below, so a low surrogate met here has no high one before
        // it.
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
        // 0xD83D 0xDE00 gives high 0x3D and low 0x200: 0x10000 + 0xF400 + 0x200 = U+1F600. The ++i
        // skips the second half of the pair.
        const char32_t high = unit - 0xD800u;
        const char32_t low = text[++i] - 0xDC00u;
        AppendUtf8(0x10000u + (high << 10) + low, out);
    }
    return true;
}

}  // namespace

namespace {

// The Windows answer of both conversions: the unit count needed when outSize is
// 0, else the units copied, or 0 when they do not fit (or pass an int).
template <class Text, class Unit>
int HandOut(const Text& converted, Unit* out, int outSize) {
    // Checked before the cast, since a larger size has no int form.
    if (converted.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return 0;
    }
    const int needed = static_cast<int>(converted.size());
    if (outSize == 0) {
        return needed;
    }
    // A result that does not fit is refused whole, with nothing written to `out`.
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
    // A length of -1 takes the terminator into the conversion and the count; an explicit length
    // gets no terminator added.
    const std::size_t count =
        length == -1 ? std::char_traits<char>::length(text) + 1 : static_cast<std::size_t>(length);
    std::u16string converted;
    // Enough for valid UTF-8, which never takes more UTF-16 units than it has bytes.
    converted.reserve(count);
    palvex::detail::AppendUtf8AsUtf16(reinterpret_cast<const std::uint8_t*>(text), count, converted);
    return HandOut(converted, out, outSize);
}

int WideCharToMultiByte(std::uint32_t /*codePage*/, std::uint32_t /*flags*/, const RkWChar* text, int length,
                        char* out, int outSize, const char* /*defaultChar*/, int* usedDefaultChar) {
    // Cleared even for calls refused below; it never becomes 1, because an unpaired surrogate
    // fails the call and is not replaced.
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
