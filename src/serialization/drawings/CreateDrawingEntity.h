#pragma once
// The native factory of drawing entities: a type id, then the entity of that
// class reading its own content.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkDrwEntity;

// 1 with the entity read, or with none for type id 0; else 0 with the
// input's status set unless one is: 1 for an unreadable or unknown type id,
// 2 when the entity cannot be made. For a known id the answer is the
// entity's own read, the entity held in `out` either way.
PALVEX_API std::uint32_t CreateDrawingEntity(RkDeserialization& stream, RkgCountedPtr<RkDrwEntity>& out);
