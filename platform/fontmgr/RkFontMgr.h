#pragma once
// The font manager as the library calls it: its lifetime, font lookup, names,
// and text metrics in ems. Texts are null-terminated UTF-16 (a null text is
// empty): this library sees none of the system's own types. Every call is
// harmless without a manager.

#include <cstdint>
#include <string>
#include <vector>

#include "fontmgr/RkFontKey.h"
#include "rkgeom/core/RkgDefs.h"

// What a font manager is made from; everything empty by default.
struct PALVEX_API RkFontMgrInitializationData {
    // Font files, registered in this order. A file that does not register is
    // skipped (see rkfontmgr::detail::RejectedFontFiles).
    std::vector<std::u16string> fontNames;
    // A folder whose font files are registered after those above. With both
    // empty the system's fonts and configuration are used; with either set,
    // nothing of the system's is read.
    std::u16string fontFolder;
    // Family of texts that name none.
    std::u16string defaultFontName;
    // Family of the face behind the internal symbol font; empty means the
    // default font.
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

// The key of a family name: an empty name or "QRV UNKNOWN" means the default
// font, "QRV SYMBOLS" the internal symbol font. The key holds the matched
// family (a substitution shows there), the size, attributes and character set
// as given. False, with a key naming no family, when no face matches.
PALVEX_API bool FontLibFindFontKey(const char16_t* name, std::uint16_t size, char attributes, RkFontKey& key,
                                   EPRCCharSet charSet);
// The same with the attribute bits bold, italic, underlined and strike-out.
PALVEX_API bool FontLibFindFontKey(const char16_t* name, std::uint16_t size, RkFontKey& key, bool bold,
                                   bool italic, bool underlined, bool strikeOut);
// The key of the current symbol font at size 10: the internal font while the
// symbol font name is null or "QRV SYMBOLS", else the lookup of that name.
PALVEX_API RkFontKey FontLibGetSymbolFontKey();
// Replaces the initialisation data's default font; null or empty clears it.
// Kept by the library across managers.
PALVEX_API void FontLibSetDefaultFontName(const char16_t* name);
// The index-th distinct family of the manager: the registered files' families
// in file order, then the others sorted. Empty out of range.
PALVEX_API void FontLibGetFontName(int index, std::u16string& name);
// Family names need no rewriting for RTF font tables, nor for the manager.
PALVEX_API void FontLibGetFontNameForRTF(std::u16string& name);
// `flag`, when given, is set false: no name asks for a run scale of its own.
PALVEX_API void FontLibGetFontNameWithPrefix(std::u16string& name, bool* flag);
// FontTypeInternal for "QRV SYMBOLS", FontTypeOutline for a name that matches
// a face, FontTypeNone for an empty name, no match or no manager.
PALVEX_API EFontType FontLibGetTypeFontFromName(const char16_t* name);

// The text's advance in ems: code points' advances summed, no kerning. A code
// point without a glyph counts the .notdef advance and sets `missing` (which
// may be null); an invalid key gives 0 and missing.
PALVEX_API float FontLibCreateTextByVector(const RkFontKey& key, const char16_t* text, bool* missing);
// True for a valid key whose face loads; nothing is rendered.
PALVEX_API bool FontLibCreateTextByBmp(const RkFontKey& key, const char16_t* text);
// The backend's estimate of the text's length in the named font, with `ok`
// true and the five measures, the attribute flag and the character set it
// gives. fontconfig and FreeType make none: 0.0 with `ok` false,
// `attributeFlag` false and the default character set, the five measures left
// as they are, so that the caller measures instead.
PALVEX_API float FontLibEstimateLength(bool resolved, const char16_t* text, const char16_t* fontName,
                                       EFontType type, float& descentRatio, float& characterWidth,
                                       float& descent, float& ascent, float& heightFactor, bool& attributeFlag,
                                       EPRCCharSet& charSet, bool& ok);
// Dots per inch: always 96, no display is asked.
PALVEX_API int FontLibGetResolution();

namespace rkfontmgr::detail {
// The data the current font manager was made from; null without one.
PALVEX_API const RkFontMgrInitializationData* CurrentFontMgrData() noexcept;
// The current manager's font files that did not register, in order.
PALVEX_API const std::vector<std::u16string>& RejectedFontFiles() noexcept;
}  // namespace rkfontmgr::detail
