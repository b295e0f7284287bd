#pragma once
// The seam between the font manager's rules (registry, keys, the internal
// symbol font, what holds without a manager) and the code that matches names
// to faces and measures glyphs. The manager always starts over fontconfig and
// FreeType; layout tests install a backend with fixed metrics instead.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fontmgr/RkFontKey.h"
#include "rkgeom/core/RkgDefs.h"

namespace rkfontmgr::detail {

// What a backend answers for a length estimate (see FontLibEstimateLength).
struct PALVEX_API LengthEstimate {
    float length = 0.0f;
    float descentRatio = 0.0f;
    float characterWidth = 0.0f;
    float descent = 0.0f;
    float ascent = 0.0f;
    float heightFactor = 1.0f;
    bool attributeFlag = false;
    EPRCCharSet charSet = PRCCharSetDefault;
};

class PALVEX_API FontBackend {
public:
    virtual ~FontBackend();

    // The family of the face matched for a family name and style; false when no
    // scalable face results.
    virtual bool MatchFamily(std::u16string_view name, bool bold, bool italic, std::u16string& family) = 0;
    // The family texts fall back to when nothing else names one; empty when none.
    virtual std::u16string FirstFamily() = 0;
    // The distinct families offered, in the order FontLibGetFontName counts them.
    virtual const std::vector<std::u16string>& Families() = 0;
    // FontTypeOutline for a name that matches, FontTypeNone otherwise.
    virtual EFontType TypeOfName(std::u16string_view name) = 0;

    // A face for a family name and style: an id of 0 or more, or -1 when no
    // face matches or the matched one does not load.
    virtual int FindFace(std::u16string_view name, bool bold, bool italic) = 0;
    // Ascender and descender of a face, in ems.
    virtual float Ascent(int face) = 0;
    virtual float Descent(int face) = 0;
    // The advance of a code point in ems; without a glyph (nothing past U+10FFFF
    // has one) it is the .notdef advance and `missing` is set.
    virtual float Advance(int face, char32_t codePoint, bool& missing) = 0;
    // A length estimate of a text in a named font; false declines it, so that
    // the caller measures the text instead (what fontconfig and FreeType do).
    virtual bool EstimateLength(bool resolved, std::u16string_view text, std::u16string_view fontName,
                                EFontType type, LengthEstimate& estimate);
};

// Replaces the current manager's backend, making a manager (with empty
// initialisation data) when there is none; FontLibDeleteFontMgr deletes it.
// A null backend deletes the manager.
PALVEX_API void InstallFontBackend(std::unique_ptr<FontBackend> backend);

}  // namespace rkfontmgr::detail
