#pragma once
// The font manager's lifetime and its symbol font, as the library drives them
// at session start and end. Texts are plain UTF-16: this library sees none of
// the system's own types.

#include <string>
#include <vector>

#include "rkgeom/core/RkgDefs.h"

// What a font manager is made from; everything empty by default.
struct PALVEX_API RkFontMgrInitializationData {
    // Font families to offer besides those the system finds.
    std::vector<std::u16string> fontNames;
    // Folder searched first for font files.
    std::u16string fontFolder;
    // Family used when a text names none.
    std::u16string defaultFontName;
    // Family of the library's own symbols.
    std::u16string symbolFontName;
};

// Makes the process's font manager from `data`; one already made is replaced.
PALVEX_API void FontLibCreateFontMgr(const RkFontMgrInitializationData& data);
// Deletes the font manager; harmless without one and when called twice.
PALVEX_API void FontLibDeleteFontMgr();
// Keeps a copy of `name` as the symbol font's family; null forgets it.
PALVEX_API void FontLibSetSymbolFontName(const char16_t* name);
// The kept symbol font family, null when none is kept.
PALVEX_API const char16_t* FontLibGetSymbolFontName();

namespace rkfontmgr::detail {
// The data the current font manager was made from; null without one.
PALVEX_API const RkFontMgrInitializationData* CurrentFontMgrData() noexcept;
}  // namespace rkfontmgr::detail
