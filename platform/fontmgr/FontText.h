#pragma once
// UTF-16 as the font manager reads it: texts are decoded to code points before
// any glyph lookup, and paths go to fontconfig and FreeType as UTF-8.

#include <string>
#include <string_view>

namespace rkfontmgr::detail {

// What an unpaired surrogate decodes to: no face has a glyph for it.
inline constexpr char32_t kNoCodePoint = 0xFFFFFFFF;

// The code point at `text` (null-terminated, not at its end), advancing past
// it: a surrogate pair is one code point, an unpaired surrogate kNoCodePoint.
char32_t NextCodePoint(const char16_t*& text);

// UTF-8 of `text`; false when it holds an unpaired surrogate.
bool ToUtf8(std::u16string_view text, std::string& utf8);

// UTF-16 of UTF-8 from fontconfig; an invalid sequence gives one U+FFFD.
std::u16string FromUtf8(std::string_view utf8);

}  // namespace rkfontmgr::detail
