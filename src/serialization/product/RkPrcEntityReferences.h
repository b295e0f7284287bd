#pragma once
// The referenced entity that entity references, extended references and
// markup linked items share in their PRC forms, and the coordinate systems
// they name by number.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkCoordinateSystem;
class RkDeserialization;
class RkDeserializationContext;
class RkPRCAllBase;
class RkSerialization;

// Bool false for no target or one located in no file structure of the
// write; else Bool true, then a reference on a topological item as its own
// entity, or the cross-file-structure reference of the target. 1.
PALVEX_API std::uint32_t WritePrcReferencedEntity(RkSerialization& stream, RkPRCAllBase* target);
// `out` null, then what WritePrcReferencedEntity wrote; a false flag is no
// target and success. 1, or 0 with the input status set.
PALVEX_API std::uint32_t ReadPrcReferencedEntity(RkPRCAllBase* owner, RkDeserialization& stream,
                                                 RkgCountedPtr<RkPRCAllBase>& out);

namespace palvex::detail {

// The coordinate system a written number names: number - 1 through the
// read context's translation into the session table; null for 0 or any
// number or entry outside them.
PALVEX_API RkCoordinateSystem* ReadCoordinateSystemNumber(RkDeserialization& stream, std::uint32_t number);
// The number that names the system in the write context's table: index + 1,
// 0 for null or a system the table does not hold.
PALVEX_API std::uint32_t CoordinateSystemNumber(RkSerialization& stream, const RkCoordinateSystem* system);

// Gives every pending reference of the context (and of its linked context)
// the target it names, in the order met, and drops it from the list; a
// reference that names no entity, or one its owner may not target, fails the
// read damaged at the place it was read. With `deferOthers`, a reference
// into another file structure of the model stays pending for the last pass,
// after every file structure is read. 1, or 0 with the input status set.
PALVEX_API std::uint32_t ResolvePendingEntityReferences(RkDeserializationContext& context, RkDeserialization& stream,
                                                        bool deferOthers);

}  // namespace palvex::detail
