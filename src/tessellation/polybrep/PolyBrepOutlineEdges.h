#pragma once
// The outline of one triangle-based entity as straight segments, each end
// first mapped through a point remap (point number to the float offset of
// its representative), so coincident points share their edges. The curve
// array is emptied first and receives only the segments this entity adds:
// the conversion parameter's edge map makes each edge once over all calls.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkPolyBrepDataConversionParameter.h"
#include "tessellation/containers/RkPolyFace.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTriangleBasedEntity.h"
#include "tessellation/containers/RkTriangleStripe.h"
#include "tessellation/containers/TriangleIndices.h"

class RkgCurve;

using RkCurveList = RkgArray<RkgCountedPtr<RkgCurve>>;

// Triangles: sides 0-1, 1-2, 2-0. Fans: the rim 0, 1, ..., n - 1 and back to
// 0, no inner spokes. Strips: the boundary polygon (for 6 vertices 0, 1, 3,
// 5, 4, 2). Poly faces: each loop's sides, closed unless its last entry lies
// within 1e-6 of its first. 0. An empty fan or loop, a strip of fewer than
// three vertices, or a point past the remap raises RkStrongAssertFailed.
PALVEX_API std::int32_t AddOutlineEdges(const RkPolyFace& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                                        const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                                        RkPolyBrepDataConversionParameter& parameter);
PALVEX_API std::int32_t AddOutlineEdges(const TriangleIndices& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                                        const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                                        RkPolyBrepDataConversionParameter& parameter);
PALVEX_API std::int32_t AddOutlineEdges(const RkTriangleFan& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                                        const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                                        RkPolyBrepDataConversionParameter& parameter);
PALVEX_API std::int32_t AddOutlineEdges(const RkTriangleStripe& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                                        const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                                        RkPolyBrepDataConversionParameter& parameter);
PALVEX_API std::int32_t AddOutlineEdges(const RkPolyFaceNoNormal& entity,
                                        const RkgCountedPtr<RkPoolOfPoints>& points,
                                        const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                                        RkPolyBrepDataConversionParameter& parameter);
PALVEX_API std::int32_t AddOutlineEdges(const TriangleOneNormal& entity, const RkgCountedPtr<RkPoolOfPoints>& points,
                                        const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                                        RkPolyBrepDataConversionParameter& parameter);
PALVEX_API std::int32_t AddOutlineEdges(const RkTriangleFanNoNormal& entity,
                                        const RkgCountedPtr<RkPoolOfPoints>& points,
                                        const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                                        RkPolyBrepDataConversionParameter& parameter);
PALVEX_API std::int32_t AddOutlineEdges(const RkTriangleStripeNoNormal& entity,
                                        const RkgCountedPtr<RkPoolOfPoints>& points,
                                        const RkgArray<std::uint32_t>& remap, RkCurveList& curves,
                                        RkPolyBrepDataConversionParameter& parameter);

// Whether loop entries a and b are one point: the same entry, or points at
// most 1e-6 apart. A position outside the loop raises RkStrongAssertFailed.
PALVEX_API bool LoopEndsCoincide(const RkgCountedPtr<RkPoolOfPoints>& points, std::uint32_t a, std::uint32_t b,
                                 const RkgArray<std::uint32_t>& loop);
PALVEX_API bool LoopEndsCoincide(const RkgCountedPtr<RkPoolOfPoints>& points, std::uint32_t a, std::uint32_t b,
                                 const RkgArray<PointNormalIndex>& loop);
