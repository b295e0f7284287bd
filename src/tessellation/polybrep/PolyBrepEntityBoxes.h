#pragma once
// The box of one triangle-based entity of poly B-rep data: every point the
// entity refers to, read from the pool's coordinates, widened to double and,
// with a matrix, placed by it (translation included).

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkPolyFace.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTriangleBasedEntity.h"
#include "tessellation/containers/RkTriangleStripe.h"
#include "tessellation/containers/TriangleIndices.h"

class RkMatrix;

// The box is emptied first; an entity without points leaves it empty. 0.
// A missing pool or an offset outside its coordinates raises
// RkStrongAssertFailed.
PALVEX_API std::int32_t ComputeBox(const RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                                   const RkMatrix* matrix);
PALVEX_API std::int32_t ComputeBox(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                                   Box3& box, const RkMatrix* matrix);
PALVEX_API std::int32_t ComputeBox(const RkTriangleFan& fan, const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box,
                                   const RkMatrix* matrix);
PALVEX_API std::int32_t ComputeBox(const RkTriangleStripe& strip, const RkgCountedPtr<RkPoolOfPoints>& points,
                                   Box3& box, const RkMatrix* matrix);
PALVEX_API std::int32_t ComputeBox(const RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                                   Box3& box, const RkMatrix* matrix);
PALVEX_API std::int32_t ComputeBox(const TriangleOneNormal& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                                   Box3& box, const RkMatrix* matrix);
PALVEX_API std::int32_t ComputeBox(const RkTriangleFanNoNormal& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                                   Box3& box, const RkMatrix* matrix);
PALVEX_API std::int32_t ComputeBox(const RkTriangleStripeNoNormal& strip,
                                   const RkgCountedPtr<RkPoolOfPoints>& points, Box3& box, const RkMatrix* matrix);

namespace palvex::detail {

// The pool point whose x lies at the offset, as doubles. An offset whose
// three floats do not all lie in the coordinates raises.
Point3 ReadPoolPoint(const RkPoolOfPoints& pool, std::uint32_t offset);

// The point offset of a vertex, whether stored with its normal or alone.
inline std::uint32_t PointOf(const PointNormalIndex& vertex) { return vertex.point; }
inline std::uint32_t PointOf(std::uint32_t vertex) { return vertex; }

// The vertex list of a fan or strip, of either storage.
inline const RkgArray<PointNormalIndex>& VerticesOf(const RkTriangleFan& fan) { return fan.Indices; }
inline const RkgArray<std::uint32_t>& VerticesOf(const RkTriangleFanNoNormal& fan) { return fan.PointIndices; }
inline const RkgArray<PointNormalIndex>& VerticesOf(const RkTriangleStripe& strip) { return strip.Indices; }
inline const RkgArray<std::uint32_t>& VerticesOf(const RkTriangleStripeNoNormal& strip) { return strip.PointIndices; }

}  // namespace palvex::detail
