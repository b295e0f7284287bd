#pragma once
// Divide-and-conquer Delaunay construction over the engine's vertices, with
// alternating vertical and horizontal cuts, closed across the seams when the
// domain is periodic.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "triangulation/engine/DelaunayEngine.h"

// 0 on success; -1 with fewer than three vertices or fewer than two distinct.
PALVEX_API std::int32_t BuildDelaunay();
// The hull edge count (1 for a periodic domain); 0 when nothing was built.
PALVEX_API std::int32_t DivideAndConquerDelaunay();
PALVEX_API void SortVertices(MeshVertex** a, std::int32_t n);
PALVEX_API std::int32_t RandomChoice(std::int32_t n);
PALVEX_API void AlternateCuts(MeshVertex** a, std::int32_t n, std::int32_t axis);
PALVEX_API void SelectMedian(MeshVertex** a, std::int32_t n, std::int32_t median, std::int32_t axis);
PALVEX_API void DelaunayRecurse(MeshVertex** a, std::int32_t n, std::int32_t axis, TriangleHandle& farleft,
                                TriangleHandle& farright);
// leftVertices and rightVertices size the loop bounds that valid input cannot
// pass; 0 leaves the fixed bounds alone.
PALVEX_API void MergeTriangulations(TriangleHandle& farleft, TriangleHandle& innerleft, TriangleHandle& innerright,
                                    TriangleHandle& farright, std::int32_t axis, std::int32_t leftVertices = 0,
                                    std::int32_t rightVertices = 0);

// Bounds of the construction loops: the fixed one, raised to what valid input
// of this size may need.
PALVEX_API std::int64_t MergeRoundLimit(std::int32_t leftVertices, std::int32_t rightVertices);
PALVEX_API std::int64_t MergeFlipLimit(std::int32_t sideVertices);
