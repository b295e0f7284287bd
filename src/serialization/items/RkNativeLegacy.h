#pragma once
// The readers of the legacy B-rep items in the own format: the item of a
// legacy solid or surface model, and the representation item it stands for.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkOldPureBrep;
class RkgCountedObjectWithType;
class RkRepresentationItem;

// A type id (handed to the caller), then the legacy B-rep item of that id:
// 1000032 a legacy B-rep, 1000055 a legacy plane, 1000057 an untrimmed and
// 1000058 a trimmed surface, which reads its content. Type id 0 gives 1 and
// no item; any other id status 1 and 0; a failed creation status 2. When the
// item's own read fails, `out` keeps it.
PALVEX_API std::uint32_t ReadLegacyBrepItem(RkDeserialization& stream, RkgCountedPtr<RkOldPureBrep>& out,
                                            std::uint32_t& type);

// A legacy B-rep item, replaced by what it stands for: a legacy plane by a
// plane item that takes it over, any other by the B-rep model made from it,
// which the read context records for it. 1 with the item; 0 with `out` null
// and status 1 (unless one is set) when the item was not read or does not
// convert.
PALVEX_API std::uint32_t DeserializeRepresentationItem(RkDeserialization& stream,
                                                       RkgCountedPtr<RkRepresentationItem>& out);

// One representation item in the own format (`native` set: whatever the
// native factory reads) or in PRC (a type code and its item). 1 with the
// object handed out without a reference (count 0: the caller adopts it), or
// null for an empty record; 0 with `out` null and the place traced.
PALVEX_API std::uint32_t ReadRepresentationItemObject(RkDeserialization& stream, std::uint8_t native,
                                                      RkgCountedObjectWithType*& out);
