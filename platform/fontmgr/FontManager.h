#pragma once
// The current manager's answers for keys: their faces, types and metrics.
// The manager's front measures keys through these; the keys never call them.

#include "fontmgr/RkFontKey.h"

namespace rkfontmgr::detail {

// The face a key measures with (the internal font's is the face behind it),
// or -1 without a manager, for an invalid key, or when no face loads.
int FaceOfKey(const RkFontKey& key);
// FontTypeNone without a manager or for an invalid key.
EFontType TypeOfKey(const RkFontKey& key);
float FaceAscent(int face);
float FaceDescent(int face);
// The advance of a text in a key's face; `missing` is set when a glyph is missing.
float TextAdvance(const RkFontKey& key, const char16_t* text, bool& missing);

}  // namespace rkfontmgr::detail
