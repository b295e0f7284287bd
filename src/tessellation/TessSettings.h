#pragma once
// The stripe tessellator's process-wide tolerances and band counts, set from a topological
// context before a face's loops or surface are sampled. Not thread-safe: the
// operations that set them never run on two threads at once.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// Stored as min(thickness, 0.1).
PALVEX_API void SetTessSmallestThickness(double thickness);
// Stored as min(granularity, 0.001).
PALVEX_API void SetTessGranularity(double granularity);
// The address of the granularity in force.
PALVEX_API const double* GetTessGranularity();
// The extra bands the stripe tessellator adds in u and in v.
PALVEX_API void SetStripeBandCounts(std::uint32_t countU, std::uint32_t countV);
// The no-swap byte of the topological context being worked on, which the
// sampling of UV loops reads back. Stored as given.
PALVEX_API void SetTessContextFlag(std::uint8_t flag);
PALVEX_API std::uint8_t GetTessContextFlag();

namespace palvex::detail {
// The band counts in force.
PALVEX_API void GetStripeBandCounts(std::uint32_t& countU, std::uint32_t& countV);
}  // namespace palvex::detail
