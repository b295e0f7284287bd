#pragma once
// The spacing an edge's samples keep for the faces on both its sides. A
// curve sampled against its own chord height can be a straight line with two
// samples while the surfaces beside it bend along it a step inside: the
// triangles fanned from those two samples to the face's first interior grid
// line then leave the surface by far more than the chord height. The edge's
// samples are the faces' shared points, so the spacing is settled once, when
// the edge is first sampled, for every face around it.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "triangulation/face/RkTessAlloc.h"

class RkCoEdge;
class RkEdge;
class RkgCurve;
class RkgSurface;

// The longest chord along which the surface's largest normal curvature,
// sampled over its domain, sags by a share of the chord height (half on
// spheres and tori, whose grids take half each way); 0 for a surface with a
// grid of its own along its edges (planes, cylinders, cones), an unbounded
// domain, or no curvature found.
PALVEX_API double SurfaceBendSpacing(const RkgSurface& surface, double chordHeight);

// The smallest positive SurfaceBendSpacing over the surfaces of the coedge's
// loop and of every coedge in its ring; 0 when none has one. An edge of one
// face only (no other surface in its ring), off spheres and tori, takes the
// spacing at the whole chord height instead of its share. While side
// edges are armed, an edge shared by faces on adaptive grids that runs along
// a whole side of each one's surface domain is noted as coarse and gets a
// quarter of its chord: its samples keep their own sag and four pieces, and
// the band check splits them where the triangles joining them to a grid need
// it.
PALVEX_API double CoEdgeBendSpacing(const RkCoEdge& coedge, const RkgSurface& surface, double chordHeight);

// Samples of the curve put between neighbours farther apart than the
// spacing, evenly in the curve's parameter; no change for a spacing that is
// not positive. A curve on the surface given (a UV curve) places its new
// samples through the surface, with their UVs; without a curve, new samples
// go evenly between their neighbours' UVs on the surface (the sides of a
// face without loops). A new sample that does not
// land between its neighbours (a parameter that wrapped, a seam) leaves that
// gap as it was. 0, or the first failing evaluation's status (the samples
// then as they were).
PALVEX_API std::int32_t LimitSampleSpacing(const RkgCurve* curve, const RkgSurface* surface, double spacing,
                                           RkgArray<RkTessSamplePoint>& samples);

namespace palvex::detail {
// Arms (or disarms) the coarse sampling of side edges, forgetting the edges
// noted so far: a whole B-rep's stripe tessellation arms it for its first
// pass, whose band check then holds the chord height along them.
PALVEX_API void ArmSideEdges(bool armed);
// Whether the edge was sampled coarse since side edges were armed.
PALVEX_API bool IsCoarseSideEdge(const RkEdge* edge);
// Whether any edge was sampled coarse since side edges were armed.
PALVEX_API bool AnyCoarseSideEdge();
// Notes, while armed, that a face of the run is filled by an adaptive grid,
// whose band the check also holds; whether one was noted since arming.
PALVEX_API void NoteAdaptiveGridFace();
PALVEX_API bool AnyAdaptiveGridFace();
}  // namespace palvex::detail
