#pragma once
// Fields that several markup bodies carry alike: a text with its font name
// from a given version, a list of such texts behind a checked count, and the
// text properties behind a presence flag, by table index or inline.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkMarkupTextProperties;
class RkSerialization;
class RkSerializationWriteContext;
class RkStringWithFont;

namespace palvex::detail {

// From `fontVersion` the text's own record (text, no-font flag, font name by
// index or inline); below it the text alone, the reader leaving the font
// name as it was. 1, or 0 with the input status set.
PALVEX_API void WriteTextWithFont(RkSerialization& stream, const RkStringWithFont& text, std::uint32_t fontVersion);
PALVEX_API std::uint32_t ReadTextWithFont(RkDeserialization& stream, RkStringWithFont& text,
                                          std::uint32_t fontVersion);

// UnsignedInteger count, then each text as above. The reader checks the
// count against the bits left before anything is reserved; `texts` takes
// what was read, also on a failure part way. Entry i starts from the list's
// entry i when `keepEntries` (so that a text read alone keeps that entry's
// font name), else from an empty text. False with the input status set.
PALVEX_API void WriteTextsWithFont(RkSerialization& stream, const RkgArray<RkStringWithFont>& texts,
                                   std::uint32_t fontVersion);
PALVEX_API bool ReadTextsWithFont(RkDeserialization& stream, RkgArray<RkStringWithFont>& texts,
                                  std::uint32_t fontVersion, bool keepEntries);
// Every text registers its font name.
PALVEX_API void PrepareTextsWithFont(RkSerializationWriteContext& context, const RkgArray<RkStringWithFont>& texts);

// Boolean present; then the index of these very properties in the text
// properties table of the stream's markup tables, and after -1 their record.
PALVEX_API void WriteTextPropertiesReference(RkSerialization& stream, const RkMarkupTextProperties* properties);
// A false flag leaves `properties`; an index takes the read table's entry
// (none there: status 1); -1 reads the record and takes an equal entry of
// the read table in its place. 1, or 0 with the input status set.
PALVEX_API std::uint32_t ReadTextPropertiesReference(RkDeserialization& stream,
                                                     RkgCountedPtr<RkMarkupTextProperties>& properties);

// A 16-bit field stored as an UnsignedInteger: the low 16 bits, as written
// from the field. 1, or 0 with the input status set.
PALVEX_API std::uint32_t ReadU16(RkDeserialization& stream, std::uint16_t& out);

}  // namespace palvex::detail
