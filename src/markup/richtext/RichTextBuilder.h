#pragma once
// Rich text from the texts of markups: plain strings (lines at CR LF, own
// symbols written "<!c!>") and RTF, both built into a laid-out
// RkLinesRichText, with the fonts chosen from the tessellation parameter.

#include <cstdint>
#include <vector>

#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "fontmgr/RkFontKey.h"
#include "markup/richtext/RkLinesRichText.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkMarkupTessParam;

// The laid-out rich text of a markup text: RTF (font "QRV_RTF_CODE") through
// the RTF builder, anything else through the string builder; null for a
// null text. `scale` is the size factor of the runs, `textHeight` their height.
PALVEX_API RkgCountedPtr<RkLinesRichText> CreateRichText(const RkStringWithFont& text, const RkFontKey& font,
                                                         RkMarkupTessParam& param, float scale, float textHeight);
PALVEX_API RkgCountedPtr<RkLinesRichText> CreateRichText(const RkStringWithFont& text, RkMarkupTessParam& param,
                                                         float scale, float textHeight);
PALVEX_API RkgCountedPtr<RkLinesRichText> BuildRichTextFromString(const RkString& text, const RkFontKey& font,
                                                                  const RkMarkupTessParam& param, float scale,
                                                                  float textHeight);
// The text font and the symbol font for a font name and style; whether the
// text font is valid. A failed lookup leaves the symbol font alone.
PALVEX_API bool ResolveRichTextFonts(const RkString& fontName, std::uint8_t style, const RkMarkupTessParam& param,
                                     RkFontKey& textFont, RkFontKey& symbolFont);
// The lines between CR LF pairs; true when the text ends with CR LF (which
// adds no empty line), false for an empty text or one with a last line.
PALVEX_API bool SplitRichTextLines(const RkString& text, std::vector<RkString>& lines);
// The next token of `rest`: a run of plain characters or one "<!c!>" symbol
// (then `isSymbol` and the token is c); false when `rest` is empty.
PALVEX_API bool NextSymbolToken(bool& isSymbol, RkString& token, RkString& rest);
// Own symbol characters to the private-use codes of a type-5 symbol font;
// backslash words up to the next blank stay.
PALVEX_API void MapSymbolCharsToFontCodes(RkString& token);
// Characters of the foreign symbol font to the current symbol font's
// characters; whether any was replaced.
PALVEX_API bool ConvertCatiaSymbolChars(RkString& token, bool nameHasPs);
// The character at `index`; an index outside the text raises RkStrongAssertFailed.
PALVEX_API RkWChar GetStringChar(const RkString& text, std::int32_t index);
// Unshares the text and replaces the character at `index` (which must lie within it).
PALVEX_API void SetStringChar(RkString& text, std::int32_t index, std::uint16_t character);
