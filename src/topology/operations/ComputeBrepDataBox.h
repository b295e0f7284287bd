#pragma once
// The box of B-rep data from its topology, without tessellating it.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkgSurface;

// Vertex points and edge-curve boxes first; edges without a usable curve box
// are sampled on the parameter-space curve of one of their coedges (on the
// face whose surface kind ranks highest). With edgesFirst set, a valid box
// from the edges is the answer. Otherwise the non-planar surfaces are added
// (B-spline surfaces by their control points, degree 1 ones left out, cones
// and cylinders left out), and when the box is still empty or a point, a
// second pass adds every non-planar surface over its own domain. Faces
// without surface take no part. 0; the box is empty when nothing
// contributes.
PALVEX_API std::int32_t ComputeBrepDataBox(const RkBrepData& data, Box3& box, std::uint8_t edgesFirst);

// The box of a B-spline surface's control points: 0, or -1 for another kind
// (box empty). Skip receives whether the surface is planar.
PALVEX_API std::int32_t BoxFromControlPoints(const RkgSurface& surface, Box3& box, std::uint8_t& skip);

// A coordinate of magnitude 1e8 or more.
PALVEX_API bool IsBoxTooLarge(const Box3& box);
