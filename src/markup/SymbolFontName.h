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
