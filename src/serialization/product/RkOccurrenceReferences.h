#pragma once
// The references of a product occurrence by position: its part definition,
// prototype, external data (possibly in another file structure) and sons,
// and the entries of the model file's root list.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "streaming/RkProductOccurenceRecord.h"

class RkDeserialization;
class RkDeserializationContext;
class RkSerialization;

// Part, prototype and external-data positions + 1 (each of another file
// structure with its UUID), then the sons' positions.
PALVEX_API void WriteOccurrenceReferences(const RkProductOccurenceRecord& record, RkSerialization& stream);
// Reads them and links the record's occurrence to what is known; sons,
// prototypes and external data read later are linked by
// palvex::detail::ResolveOccurrenceRecords. 1, or 0 with status 1.
PALVEX_API int ReadOccurrenceReferences(RkProductOccurenceRecord& record, RkDeserialization& stream);
// The occurrence a reference names: null for an empty table; 0 for an
// index outside a table that has entries or for a reference without
// context.
PALVEX_API int LookUpReferencedOccurrence(const RkSerializationSubFileInformation& reference,
                                          RkgCountedPtr<RkProductOccurence>& out);
// Fills the prototype and external data the occurrence lacks; 0 without
// occurrence or when a lookup fails.
PALVEX_API int ResolveOccurrenceReferences(RkProductOccurenceRecord& record);
// The file structure's UUID, the position + 1 and the root flag.
PALVEX_API void WriteRootOccurrenceReference(const RkProductOccurenceRecord& record, RkSerialization& stream);
PALVEX_API int ReadRootOccurrenceReference(RkProductOccurenceRecord& record, RkDeserialization& stream);
// The occurrence of a root entry, kept as the record's; null on failure.
PALVEX_API RkgCountedPtr<RkProductOccurence> ResolveRootOccurrence(RkProductOccurenceRecord& record);

// The part definition of the record's occurrence writes itself, when both exist.
PALVEX_API void WriteRecordPartDefinition(const RkProductOccurenceRecord& record, RkSerialization& stream);
// The occurrence writes itself with the record as the write context's current one.
PALVEX_API void WriteRecordOccurrence(RkProductOccurenceRecord& record, RkSerialization& stream);
// A type code, then for 311 a part definition kept by a new holder
// occurrence; another code is read past. 1, or 0 after a trace.
PALVEX_API int ReadRecordPartDefinition(RkProductOccurenceRecord& record, RkDeserialization& stream);
// A type code, then for 310 a new occurrence read with the record as the
// read context's current one; another code is read past.
PALVEX_API int ReadRecordOccurrence(RkProductOccurenceRecord& record, RkDeserialization& stream);
// Tessellates the part definition of the record's occurrence as the load's
// read parameters ask, or, without a load record, again with the product
// tessellation it keeps. 0 without occurrence or part definition, else 1.
PALVEX_API int TessellateRecordPartDefinition(RkProductOccurenceRecord& record, RkDeserialization& stream);

namespace palvex::detail {
// After the last occurrence record of a file structure: every son, prototype
// and external data that was read after the occurrence referring to it is
// linked, with the sons' fathers set. 1, or 0 when a reference names nothing.
PALVEX_API std::uint32_t ResolveOccurrenceRecords(RkDeserializationContext& context);
}  // namespace palvex::detail
