#pragma once
// The B-rep model of one triangle of poly B-rep data, as the face maps of
// tessellated B-reps ask for it: one planar face bounded by the three sides.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTriangleBasedEntity.h"
#include "tessellation/containers/TriangleIndices.h"

class RkBrepModel;

// The model (count 0, the caller's) in out, null first; 0, else the status
// of CreateFromTriangle (a degenerate triangle makes none). A missing pool
// or an offset outside it raises RkStrongAssertFailed.
PALVEX_API std::int32_t MakeBrepModelFromTriangle(const TriangleIndices& triangle,
                                                  const RkgCountedPtr<RkPoolOfPoints>& points, RkBrepModel*& out);
PALVEX_API std::int32_t MakeBrepModelFromTriangleOneNormal(const TriangleOneNormal& triangle,
                                                           const RkgCountedPtr<RkPoolOfPoints>& points,
                                                           RkBrepModel*& out);
