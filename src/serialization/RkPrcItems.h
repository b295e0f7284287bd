#pragma once
// Representation items in PRC: the writer every owner puts one item through
// and the factory that reads one item back by its type code.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkRepresentationItem;
class RkSerialization;

// One entity: the item's PRC form, or UnsignedInteger 0 for a null item and
// for an item that writes no entity (a legacy item that is not converted, a
// kind whose PRC form is not built: only point sets, points and coordinate
// systems are), which the owner leaves out of its count.
PALVEX_API void WritePrcRepresentationItem(RkSerialization& stream, RkRepresentationItem* item);
// Whether WritePrcRepresentationItem writes an entity for the item: an owner
// counts only those.
PALVEX_API bool WritesPrcRepresentationItem(const RkRepresentationItem* item);
// A type code and the item it opens; `out` is null for code 0 and for codes
// handed to the schema reader. 1, or 0 with a status set and `out` null.
PALVEX_API std::uint32_t ReadPrcRepresentationItem(RkDeserialization& stream, RkgCountedPtr<RkRepresentationItem>& out);
