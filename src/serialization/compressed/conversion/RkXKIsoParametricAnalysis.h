#pragma once
// The recognition of B-spline faces whose surface is a plane, a cylinder, a
// sphere, a torus or a cone: coded as that kind, such a face costs a few
// points instead of a control net.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkFace;
class RkXKBrepDataWriter;
class RkXKFace;
struct XKFaceUVBoxAnswer;

// Samples 11 iso-curves of the face's B-spline surface (over the face's UV
// box when it has one) in each direction, and from their lines and circles
// and the derivative frames along one of them makes the compressed face of
// the shape: 1 plane, 2 cylinder, 3 sphere, 4 torus, 5 cone, with the face in
// `out` (owned by the caller; a plane may leave it empty); 0 with `out` null
// when the face is none of them. With `answer`, a face found none of them
// before its UV curves served any test leaves there the face's UV box
// answer (when the analysis computed one).
PALVEX_API std::uint32_t AnalyseIsoParametricFace(RkXKBrepDataWriter* writer, const RkgCountedPtr<RkFace>& face,
                                                  RkXKFace*& out, XKFaceUVBoxAnswer* answer = nullptr);

// The analysis's small helpers.
PALVEX_API double IsoZeroLength() noexcept;
PALVEX_API double IsoPi() noexcept;
// atan2(a, b), 0 when both are 0.
PALVEX_API double SafeAtan2(const double& a, const double& b) noexcept;
PALVEX_API Point3& Vector3ScaledCopy(Point3& out, double s, const Point3& v) noexcept;
PALVEX_API Point2& Box2Minimum(const Box2& box, Point2& out) noexcept;
PALVEX_API Point2& Box2Maximum(const Box2& box, Point2& out) noexcept;
// Room for n points, and n points.
PALVEX_API void Point3ArrayResize(RkgArray<Point3>& array, std::uint32_t n);
