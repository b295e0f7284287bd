#pragma once
// The process's current symbol font name, which the symbol lookups follow and
// the font manager is told of.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

// The library's own symbol font family.
inline constexpr RkWChar kDefaultSymbolFontName[] = u"QRV SYMBOLS";

// Takes `name` (heap-allocated, or null) over: the kept name is deleted, the
// default-font flag becomes 1 only for a name equal to the library's own
// family, and a non-null name is handed on to the font manager. Null only
// frees the kept name.
PALVEX_API void SetSymbolFontName(RkString* name);

// The kept name's text; when none is kept, the library's own family is set
// first. `isDefaultFont`, when given, receives the default-font flag.
PALVEX_API const RkWChar* GetSymbolFontName(std::uint8_t* isDefaultFont = nullptr);

// The character to write for a symbol code (0 to 74): its character in the
// library's own symbol font while that font is the current one, else its
// Unicode character. An unknown code gives a space with the own font, else a
// question mark.
PALVEX_API std::uint32_t GetSymbolFontCharacter(std::uint32_t symbolCode);
// The RTF text of a symbol code: with another font codes 43 and 44 write
// their pair of private-use characters (in opposite orders); else characters
// from 128 up as "\uN?", braces and backslash escaped, any other character as
// itself. Answers `out`.
PALVEX_API RkString& GetSymbolFontCharacterRtf(RkString& out, std::uint32_t symbolCode);
// The Unicode character of an own-font character; 63 when no code has it.
PALVEX_API std::uint16_t GetSymbolFontCharUnicode(std::uint16_t ownCharacter);
