#pragma once
// Writing entity trees out to swap files, and the swap file names.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgDefs.h"

class RkProductTessellation;

// Walks the entity tree (as the guards mark it, old feature-based entities
// included, context entities not) and offers the context of every B-rep data
// it reaches for swapping out; nothing while swapping is off now. The flag
// is not used. Answers 0.
PALVEX_API std::uint32_t SwapOutEntityTree(RkgCountedObjectWithType* entity, bool flag);

// The first free swap file name for the object ("<folder>/[<prefix>_]<address>
// _<n>.<extension>"): 0, or 0xFFFFFFFF with an empty name when there is no
// cache folder or the name would pass 514 UTF-16 units.
PALVEX_API std::uint32_t MakeSwapFileName(const void* object, const RkWChar* extension, RkString& name);

// Writes the tessellations of the listed objects to one swap file: non-zero
// (nothing written) while there is no swap cache.
PALVEX_API std::int32_t SwapOutEntityList(const RkString& path, const RkgArray<RkProductTessellation*>& tessellations);
