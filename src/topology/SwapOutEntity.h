#pragma once
// Writing entity trees out to swap files. Swapping stays off until the swap
// cache lands: nothing is written and callers go on in memory.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkProductTessellation;
class RkStep;

// Walks the entity tree and swaps out the B-rep data it reaches; nothing
// while swapping is off. Answers 0.
PALVEX_API std::uint32_t SwapOutEntityTree(RkStep* entity, bool flag);

// The first free swap file name for the object: 0, or 0xFFFFFFFF with an empty
// name when there is no swap folder (always so far).
PALVEX_API std::uint32_t MakeSwapFileName(const void* object, const RkWChar* extension, RkString& name);

// Writes the tessellations of the listed objects to one swap file: non-zero
// (nothing written) while there is no swap cache.
PALVEX_API std::int32_t SwapOutEntityList(const RkString& path, const RkgArray<RkProductTessellation*>& tessellations);
