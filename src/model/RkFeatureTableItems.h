#pragma once
// The item lists an old feature table is converted from: each item of the
// entity once, a geometric set standing for its members.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

// Appends to `unique` every item of `items` not there yet (by identity), a
// geometric set's members in its place; `positions` receives, per item, the
// positions in `unique` it stands for (one per member of a geometric set, none
// for a null item).
PALVEX_API void CollectUniqueItems(const RkgArray<RkgCountedPtr<RkRepresentationItem>>& items,
                                   RkgArray<RkgCountedPtr<RkRepresentationItem>>& unique,
                                   RkgArray<RkgArray<std::uint32_t>>& positions);
