#pragma once
// The text forms that the welding, roughness and fastener bodies share: a
// text with its font name from a version on (the text alone before it),
// counted lists of such texts, and the text properties behind their flag,
// by table index or inline.

#include <cstdint>

#include "base/RkStringWithFont.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

namespace palvex::detail {

// From `fontVersion` the text's own record; below it the text as a string.
void WriteTextWithFontFrom(RkSerialization& stream, const RkStringWithFont& text, std::uint32_t fontVersion);
// The same; below `fontVersion` the font name keeps its value. False with
// the input's status set.
bool ReadTextWithFontFrom(RkDeserialization& stream, RkStringWithFont& text, std::uint32_t fontVersion);

// UnsignedInteger count, then each text in the form above.
void WriteTextWithFontList(RkSerialization& stream, const RkgArray<RkStringWithFont>& texts,
                           std::uint32_t fontVersion);
// The count checked against the bits left, then the texts. Entry i starts
// from the list's entry i when `keepEntries` (so that a text read alone
// keeps that entry's font name), else from an empty text. `texts` becomes
// what was read, also after a failure part way. False with the input's
// status set.
bool ReadTextWithFontList(RkDeserialization& stream, RkgArray<RkStringWithFont>& texts, std::uint32_t fontVersion,
                          bool keepEntries);
// Every text registers its font name.
void PrepareTextWithFontList(RkSerializationWriteContext& context, const RkgArray<RkStringWithFont>& texts);

// Boolean present; then the index of those very properties in the write
// context's text-properties table, and after -1 their record.
void WriteSharedTextProperties(RkSerialization& stream, const RkgCountedPtr<RkMarkupTextProperties>& properties);
// The same: an index names the read table's entry (none there fails); -1
// reads the record, then takes an equal entry of the read table in its
// place. A false flag leaves `properties`. False with the input's status
// set.
bool ReadSharedTextProperties(RkDeserialization& stream, RkgCountedPtr<RkMarkupTextProperties>& properties);

}  // namespace palvex::detail
