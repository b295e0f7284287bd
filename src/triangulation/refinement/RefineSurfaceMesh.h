#pragma once
// The refinement of one face of the refinement mesh: a Delaunay mesh of its
// scaled UV domain from the shared edge samples, improved by 3D flips, its
// boundary made conforming, refined against the chord deviation and the
// minimum angle, and handed over as a face tessellation with the boundary
// points it added. At most two attempts; one face at a time.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkArrayOfTessData;
class RkMapPtrToPtr;
class RkNormalizedPoolOfPoints;
struct RefinementFaceRecord;

// 0 when the mesh has no triangle (nothing written), -1 when both attempts
// failed, else the edge update's result. The record's result is set when
// results is given and triangles were written.
PALVEX_API std::int32_t RefineSurfaceMesh(RefinementFaceRecord& face, RkMapPtrToPtr& edgeMap,
                                          RkgCountedPtr<RkNormalizedPoolOfPoints>& pool, double maxDeviationSquared,
                                          double minimumAngle, RkgCountedPtr<RkArrayOfTessData> results);
