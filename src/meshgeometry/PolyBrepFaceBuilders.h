#pragma once
// Planar B-rep faces from the entities of poly B-rep data: the plane test of
// a poly face, its loops, and the triangle faces of triangles, fans, strips
// and split poly faces. Sides share edges and vertices through the
// conversion parameter. Kept with the B-rep building of this floor since
// they make topology.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkPolyBrepDataConversionParameter.h"
#include "tessellation/containers/RkPolyFace.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTriangleBasedEntity.h"
#include "tessellation/containers/RkTriangleStripe.h"
#include "tessellation/containers/TriangleIndices.h"

class RkFace;
class RkgSurface;

using RkFaceList = RkgArray<RkgCountedPtr<RkFace>>;

// The face normal from all loop points (the fitted plane's normal), turned
// to agree with the first three vertices of the first loop; a stored normal
// that is not (0, 0, 0) is kept. 0. A first loop of fewer than three
// vertices raises RkStrongAssertFailed.
PALVEX_API std::int32_t ComputeNormal(RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points);

// The plane fitted through every loop point when none lies farther than the
// tolerance from it, else null. The face's stored normal is computed when
// it has none; the plane and normal (written out) are turned to agree with
// it, so the face's loops run with the plane.
PALVEX_API RkgCountedPtr<RkgSurface> IsPlanar(RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                                              double tolerance, Point3& normal);
PALVEX_API RkgCountedPtr<RkgSurface> IsPlanar(RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                                              double tolerance, Point3& normal);

// One loop per poly-face loop, one coedge per side (the closing side from
// the last entry to the first); a side that cannot be made (two equal
// consecutive entries) is left out. Orientation (and every loop's) is 1 when
// the stored normal agrees with the plane normal. Outer loop 0. 0.
PALVEX_API std::int32_t BuildFaceLoops(RkPolyFace& entity, const RkgCountedPtr<RkPoolOfPoints>& points, RkFace& face,
                                       std::uint8_t& orientation, RkPolyBrepDataConversionParameter& parameter,
                                       const Point3& normal);
PALVEX_API std::int32_t BuildFaceLoops(RkPolyFaceNoNormal& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                                       RkFace& face, std::uint8_t& orientation,
                                       RkPolyBrepDataConversionParameter& parameter, const Point3& normal);

// The plane through P0 with the unit normal of (P1 - P0) x (P2 - P0),
// stored as floats in normal; null (normal untouched) for points that span
// no plane or when no plane can be made.
PALVEX_API RkgCountedPtr<RkgSurface> MakeTrianglePlane(const float p0[3], const float p1[3], const float p2[3],
                                                       float normal[3]);

// The face on the plane of points a, b, c (offsets) with one loop of the
// sides a-b, b-c, c-a; orientation 1 and the unit normal out. 0; -1 with
// the face untouched for a degenerate triangle, or -1 after a side failed
// (the caller releases and drops the face). A missing pool raises.
PALVEX_API std::int32_t BuildTriangleFace(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                          const RkgCountedPtr<RkPoolOfPoints>& points, RkFace& face,
                                          std::uint8_t& orientation, RkPolyBrepDataConversionParameter& parameter,
                                          Point3& normal);
PALVEX_API std::int32_t BuildTriangleFace(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                                          RkFace& face, std::uint8_t& orientation,
                                          RkPolyBrepDataConversionParameter& parameter);
// Two equal point offsets: -1 at once.
PALVEX_API std::int32_t BuildTriangleFace(const TriangleOneNormal& triangle,
                                          const RkgCountedPtr<RkPoolOfPoints>& points, RkFace& face,
                                          std::uint8_t& orientation, RkPolyBrepDataConversionParameter& parameter);

// One face and orientation byte per triangle that can be made (both arrays
// emptied first). Fans and strips: triangles repeating a point are skipped,
// 0. Poly faces: the triangles of the face's triangulation (points it adds
// to the pool announced to the parameter), each oriented by the face's
// stored normal; -1, no face, when the face cannot be triangulated.
PALVEX_API std::int32_t BuildTriangleFaces(RkPolyFace& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                                           RkFaceList& faces, RkgArray<std::uint8_t>& orientations,
                                           RkPolyBrepDataConversionParameter& parameter);
PALVEX_API std::int32_t BuildTriangleFaces(RkPolyFaceNoNormal& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                                           RkFaceList& faces, RkgArray<std::uint8_t>& orientations,
                                           RkPolyBrepDataConversionParameter& parameter);
PALVEX_API std::int32_t BuildTriangleFaces(const RkTriangleFan& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                                           RkFaceList& faces, RkgArray<std::uint8_t>& orientations,
                                           RkPolyBrepDataConversionParameter& parameter);
PALVEX_API std::int32_t BuildTriangleFaces(const RkTriangleStripe& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                                           RkFaceList& faces, RkgArray<std::uint8_t>& orientations,
                                           RkPolyBrepDataConversionParameter& parameter);
PALVEX_API std::int32_t BuildTriangleFaces(const RkTriangleFanNoNormal& entity,
                                           const RkgCountedPtr<RkPoolOfPoints>& points, RkFaceList& faces,
                                           RkgArray<std::uint8_t>& orientations,
                                           RkPolyBrepDataConversionParameter& parameter);
PALVEX_API std::int32_t BuildTriangleFaces(const RkTriangleStripeNoNormal& entity,
                                           const RkgCountedPtr<RkPoolOfPoints>& points, RkFaceList& faces,
                                           RkgArray<std::uint8_t>& orientations,
                                           RkPolyBrepDataConversionParameter& parameter);
