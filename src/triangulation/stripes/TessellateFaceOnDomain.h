#pragma once
// The face tessellation of a face bounded by its surface's parameter domain
// alone (no loops, or seam edges only): one loop of four stripes around the
// domain rectangle, bottom, right, top and left, counter-clockwise in UV,
// consecutive sides sharing their corner's pool point.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkTessData.h"

class RkGraphicParameters;
class RkPoolOfPoints;
class RkgSurface;

// Stores in results[faceIndex] a new RkSolidFaceTessData (outer loop 0, the
// given orientation) on the pool, or on a normalized pool of its own, shrunk
// to fit, when pool is null. Every side is sampled with SampleUVSegment
// into the samplers' scratch samples; each new pool point also widens the
// process-wide tessellation box. A side collapsed to one surface point (a
// pole) keeps two entries on one pool index.
//
// In a direction the surface closes over its domain, the two sides across
// the seam share their points: the left (top) stripe takes the right
// (bottom) stripe's pool indices in reverse order with its own UVs, and a
// side that walks the closed direction ends on its own first index. So the
// seam's points are one pool point each and the triangulation closes there.
//
// 0 with the face data stored. -1, the slot set to null and no stripe kept,
// when a side's sampling fails or the domain is not a finite box (points
// already added stay in the pool); -1 with nothing touched when faceIndex
// lies outside results. The tolerance is not read.
PALVEX_API std::int32_t TessellateFaceOnDomain(const RkgSurface& surface, std::int32_t faceIndex,
                                               std::uint8_t orientation, const RkGraphicParameters& parameters,
                                               double tolerance, RkgArray<RkgCountedPtr<RkTessData>>& results,
                                               RkPoolOfPoints* pool);

// Whether a and b differ in x, y or z once each is narrowed to f32.
PALVEX_API bool PointsDifferAsFloats(const Point3& a, const Point3& b);
