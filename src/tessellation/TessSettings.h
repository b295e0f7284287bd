#pragma once
// The stripe tessellator's process-wide tolerances and iso-line counts, set from a topological
// context before a face's loops or surface are sampled. Not thread-safe: the
// operations that set them never run on two threads at once.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// Stored as min(thickness, 0.1).
PALVEX_API void SetTessSmallestThickness(double thickness);
// Stored as min(granularity, 0.001).
PALVEX_API void SetTessGranularity(double granularity);
// The address of the granularity in force.
PALVEX_API const double* GetTessGranularity();
// The iso-line counts the iso-curve pass draws, from the two per-direction
// bytes of the graphic parameters in their order: the first counts the lines
// in v, the second those in u.
PALVEX_API void SetIsoLineCounts(std::uint32_t countV, std::uint32_t countU);
// The no-swap byte of the topological context being worked on, which the
// sampling of UV loops reads back. Stored as given.
PALVEX_API void SetTessContextFlag(std::uint8_t flag);
PALVEX_API std::uint8_t GetTessContextFlag();

// The getters answer the address of the stored value, so that a reader
// sees later changes.
PALVEX_API const double* GetTessSmallestThickness();
// Stored as given; nothing in the library reads it.
PALVEX_API void SetTessTolerance(double tolerance);
PALVEX_API const double* GetTessTolerance();

// The box of the points written for the current face; empty at load.
PALVEX_API void ResetTessBox();
// Widens the box to the point; an empty box becomes the point.
PALVEX_API void AddPointToTessBox(const Point3& point);
PALVEX_API const Box3* GetTessBox();

// The largest number of loop stripe arrays one face has had so far, which
// the own-format writer of face tessellations stores. 0 at load.
PALVEX_API extern std::uint16_t TessMaxLoopCount;

// out = box grown on every side by half its largest extent times the
// factor. Answers out; box and out may be the same.
PALVEX_API Box3& Box3Inflate(Box3& out, const Box3& box, double factor);
// 1 when min <= p <= max on all three axes (bounds included), else 0.
PALVEX_API std::int32_t Box3ContainsPoint(const Box3& box, const Point3& point);

// An exported entry with no effect. 0.
PALVEX_API std::int32_t TessExportStub(void* unused);

namespace palvex::detail {
// The iso-line counts in force: IsoLineCountV, then IsoLineCountU.
PALVEX_API void GetIsoLineCounts(std::uint32_t& countV, std::uint32_t& countU);
}  // namespace palvex::detail
