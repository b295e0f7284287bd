#pragma once
// Representation items in PRC: the writer every owner puts one item through
// and the factory that reads one item back by its type code.

#include <cstdint>
#include <functional>

#include "rkgeom/core/RkgArray.h"

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkBody;
class RkDeserialization;
class RkPRCAllBase;
class RkRepresentationItem;
class RkSerialization;

// One entity: the item's PRC form, a legacy item's through the item it
// converts into (recorded in the write context as standing for it, and
// written with the legacy entity's record as source base data), or
// UnsignedInteger 0 for a null item and for an item that writes no entity
// (a legacy item that does not convert), which the owner leaves out of its
// count.
PALVEX_API void WritePrcRepresentationItem(RkSerialization& stream, RkRepresentationItem* item);
// Whether WritePrcRepresentationItem writes an entity for the item: an owner
// counts only those.
PALVEX_API bool WritesPrcRepresentationItem(const RkRepresentationItem* item);
// The same in a write, where a legacy item is converted once per write
// context.
PALVEX_API bool WritesPrcRepresentationItem(RkSerialization& stream, RkRepresentationItem* item);
// A type code and the item it opens; `out` is null for code 0 and for codes
// handed to the schema reader. 1, or 0 with a status set and `out` null.
PALVEX_API std::uint32_t ReadPrcRepresentationItem(RkDeserialization& stream, RkgCountedPtr<RkRepresentationItem>& out);

namespace palvex::detail {

// Boolean has, then the context number and body index of the body in the
// write context's geometry table. A body not there fails the write (the
// place 0, 0 names nothing), unless it is empty: then Boolean false.
void WritePrcGeometryReference(RkSerialization& stream, const RkBody* body);
// The same read back: the item gets the body at that place, now or when the
// geometry is read. 1, or 0 with a status set.
std::uint32_t ReadPrcGeometryReference(RkDeserialization& stream, RkPRCAllBase& item, std::uint32_t& has);
// The count of the items that write an entity, then those items; each is
// counted for the write statistics first when asked.
void WritePrcItemList(RkSerialization& stream, const RkgArray<RkgCountedPtr<RkRepresentationItem>>& items,
                      bool countForStatistics);
// A count checked against the stream, then the items; non-null ones are
// appended and handed to `onItem`. 1, or 0 with a status set (items read
// before stay).
std::uint32_t ReadPrcItemList(RkDeserialization& stream, RkgArray<RkgCountedPtr<RkRepresentationItem>>& items,
                              const std::function<void(RkRepresentationItem&)>& onItem = {});

// True when the items hold sets nested deeper than the PRC set reader takes
// (or a set that holds itself): a file of them would not read back, so the
// writer refuses them. Walks with its own stack, each set once.
bool NestsSetsPastReadBound(const RkgArray<RkgCountedPtr<RkRepresentationItem>>& items);

}  // namespace palvex::detail
