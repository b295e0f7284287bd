#pragma once
// The one UTF-8 decoder of the libraries: PRC strings, the Windows code-page
// conversions and the string helpers all read UTF-8 through it, so a text
// means the same character sequence on every route.

#include <cstddef>
#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The character at bytes[i] (i below count); i moves past it. Shortest forms
// only, nothing above U+10FFFF: each ill-formed sequence (its maximal subpart)
// gives one U+FFFD, so an over-long form never hides a "/" or a NUL. Two
// encoded surrogates that pair up (CESU-8) give their supplementary
// character; an unpaired encoded surrogate gives U+FFFD.
PALVEX_API char32_t DecodeUtf8(const std::uint8_t* bytes, std::size_t count, std::size_t& i) noexcept;

// Appends the UTF-16 units of a code point (at most U+10FFFF).
template <class Units>
void AppendUtf16(char32_t c, Units& out) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
}

// Decodes `count` bytes and appends their UTF-16 units.
template <class Units>
void AppendUtf8AsUtf16(const std::uint8_t* bytes, std::size_t count, Units& out) {
    for (std::size_t i = 0; i < count;) {
        if (bytes[i] < 0x80) {
            out.push_back(static_cast<char16_t>(bytes[i++]));
            continue;
        }
        AppendUtf16(DecodeUtf8(bytes, count, i), out);
    }
}

}  // namespace palvex::detail
