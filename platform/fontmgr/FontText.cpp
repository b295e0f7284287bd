// UTF-16 decoding and the UTF-8 forms fontconfig and FreeType take.
#include "fontmgr/FontText.h"

namespace rkfontmgr::detail {

namespace {

// Converts between UTF-16, single code points and UTF-8. ToUtf8 steps through its text with
// NextCodePoint and fails at the first unpaired surrogate, so it never writes a replacement
// character. FromUtf8 is lenient: it puts U+FFFD in place of bad bytes and carries on, so it has
// no failure result.
bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

char32_t NextCodePoint(const char16_t*& text) {
    const char32_t first = *text++;
    // The unit after a high surrogate is read without a length check, so the text needs its
    // terminator: a zero is no low surrogate and is left unconsumed.
    if (IsHighSurrogate(first) && IsLowSurrogate(*text)) {
        const char32_t second = *text++;
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }
    return IsHighSurrogate(first) || IsLowSurrogate(first) ? kNoCodePoint : first;
}

bool ToUtf8(std::u16string_view text, std::string& utf8) {
    utf8.clear();
    utf8.reserve(text.size());
    // A view need not end in a null, which NextCodePoint relies on.
    const std::u16string terminated(text);
    for (const char16_t* p = terminated.c_str(); p != terminated.c_str() + terminated.size();) {
        const char32_t c = NextCodePoint(p);
        if (c == kNoCodePoint) {
            // The part converted so far stays in `utf8`.
            return false;
        }
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

std::u16string FromUtf8(std::string_view utf8) {
    std::u16string text;
    text.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                                   : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // Checked before the loop so that a sequence cut off by the end is not read past it.
        bool valid = length != 0 && i + length <= utf8.size();
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Shortest forms only, and no surrogates or values past U+10FFFF.
        valid = valid && !(length == 3 && c < 0x800) && !(length == 4 && (c < 0x10000 || c > 0x10FFFF)) &&
                !(c >= 0xD800 && c <= 0xDFFF);
        // Skipping the leftover continuation bytes keeps it to one U+FFFD: E2 82 41 gives U+FFFD,
        // then 'A'.
        if (!valid) {
            text += u'\uFFFD';
            ++i;
            while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) {
                ++i;
            }
            continue;
        }
        // 0x1F600 leaves 0xF600, split into 0x3D and 0x200: D83D DE00.
        if (c >= 0x10000) {
            text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            text += static_cast<char16_t>(c);
        }
        i += length;
    }
    return text;
}

}  // namespace rkfontmgr::detail
