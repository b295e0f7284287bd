#pragma once
// Closing of a Delaunay triangulation across the seams of a periodic domain:
// the hull merge of the construction applied to the mesh and its own copy
// shifted by one period; seam triangles record the shift in corner tags.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "triangulation/engine/DelaunayEngine.h"

// innerleft a copy of farright, innerright a copy of farleft; on return they
// hold the first and the last seam triangle. vertexCount sizes the loop
// bounds that valid input cannot pass.
PALVEX_API void StitchPeriodicSeam(TriangleHandle& farleft, TriangleHandle& innerleft, TriangleHandle& innerright,
                                   TriangleHandle& farright, bool vSeam, std::int32_t vertexCount = 0);

// Closes a mesh already knitted across its v seam across u as well: the two
// seam triangles left by StitchPeriodicSeam are joined around the domain's
// corner, the two boundary chains become fans, and edge flips with a
// period-aware in-circle test make the whole torus Delaunay.
PALVEX_API void StitchPeriodicCorners(TriangleHandle& first, TriangleHandle& last);

// Bounds of the seam knit: rounds and flips.
PALVEX_API std::int64_t SeamRoundLimit(std::int32_t vertexCount);
PALVEX_API std::int64_t SeamFlipLimit(std::int32_t vertexCount);
