#pragma once
// The fault hooks of the tessellation data: where a test makes the
// preparation of a compressed 3D tessellation fail. Exported for the tests
// only; never installed.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

namespace palvex::detail {

// Called before each attempt's walk with its ordinal (from 0) and tolerance;
// whatever it throws counts as the preparation's failure.
using PreparationProbe = void (*)(std::uint32_t attempt, double tolerance);
PALVEX_API void SetCompressedTessPreparationProbe(PreparationProbe probe) noexcept;

// False: the walk checks every point it places against its written
// neighbours by the walk of its edges, without the bounds that clear most
// points at a glance; what is written must not change. True at load.
PALVEX_API void SetCompressedTessNeighbourBounds(bool on) noexcept;

}  // namespace palvex::detail
