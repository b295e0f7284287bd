#pragma once
// Rich text from RTF markup texts: the reader's runs cut into pieces at line
// ends and frame markers, one run element per piece, placed into the lines of
// the root, the boxes of GD&T frames, the parts of fractions and the cells of
// tables.

#include <cstdint>
#include <vector>

#include "base/RkString.h"
#include "fontmgr/RkFontKey.h"
#include "markup/richtext/RkLinesRichText.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkMarkupTessParam;
class RkTableRichText;
struct RtfTableRow;

// The laid-out rich text of an RTF text, or null (null text, a text that does
// not parse, no runs and no table). Sets bit 0x10 of the parameter's options
// for "(fnx)" documents or when `forceSpacing` is set.
PALVEX_API RkgCountedPtr<RkLinesRichText> BuildRichTextFromRtf(const RkString& rtf, RkMarkupTessParam& param,
                                                               bool forceSpacing);

// The next piece of a run's text: up to a line end, a frame marker or the
// diameter sign (kind 0 plain, 1 line end, 2 frame separator, 3 frame line
// end, 5 diameter sign as its own piece); -1 when the rest was the piece.
// In word mode pieces are words (RtfWordLength) and only line ends are seen.
PALVEX_API std::int32_t NextRtfPiece(RkString& piece, bool wordMode, std::uint32_t& kind, RkString& rest);
// The leading blanks of a text that starts with one, else the characters
// before the first blank or CR.
PALVEX_API std::int32_t RtfWordLength(const RkString& text);
// A table of the reader's rows: cell widths (the boundaries' differences / 50)
// and vertical merges; answers `table`.
PALVEX_API RkgCountedPtr<RkTableRichText>& BuildRichTextTable(const std::vector<RtfTableRow>& rows,
                                                              RkgCountedPtr<RkTableRichText>& table,
                                                              const RkFontKey& font, bool symbol);
// Own symbol-font characters to their Unicode characters.
PALVEX_API void ConvertOwnSymbolCharsToUnicode(RkString& text);
