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
// is not used. Answers 0. Defined in model, with the product-tree walk.
PALVEX_API std::uint32_t SwapOutEntityTree(RkgCountedObjectWithType* entity, bool flag);

// The first free swap file name for the object ("<folder>/[<prefix>_]<address>
// _<n>.<extension>"): 0, or 0xFFFFFFFF with an empty name when there is no
// cache folder or the name would pass 514 UTF-16 units.
PALVEX_API std::uint32_t MakeSwapFileName(const void* object, const RkWChar* extension, RkString& name);

// Moves the arrays of the product tessellation's entries (those without bit
// 0 or 2) into one new file at the path, mapped read-only: each entry then
// reads from the mapping and the file lives as long as some entry holds its
// manager. 0; else the first failing entry's status or -1 (no file made, an
// existing file at the path, nothing to write, a total past 32 bits), with
// the new file deleted.
PALVEX_API std::int32_t SwapOutEntityList(RkProductTessellation* tessellation, const RkString& path);
// The same into one file for every product tessellation of the array, in
// order; null elements are skipped.
PALVEX_API std::int32_t SwapOutEntityList(const RkString& path, const RkgArray<RkProductTessellation*>& tessellations);
