#pragma once
// The one table of symbol codes 0 to 74: each code's character in the
// library's own symbol font ("QRV SYMBOLS") and its Unicode character for any
// other font. Codes equal row numbers.

#include <array>
#include <cstdint>

#include "fontmgr/FontText.h"
#include "rkgeom/core/RkgDefs.h"

namespace rkfontmgr::detail {

struct SymbolFontRow {
    std::uint32_t code;
    char16_t own;
    char16_t unicode;
};

PALVEX_API const std::array<SymbolFontRow, 75>& SymbolFontTable() noexcept;

// The Unicode character of the first row with this own-font character,
// kNoCodePoint when no row has it.
char32_t SymbolFontUnicode(char32_t own) noexcept;

}  // namespace rkfontmgr::detail
