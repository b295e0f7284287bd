#pragma once
// Small vector, point-array and placement operations of the compressed
// geometry code, the body writer and the repair services. They keep no state.
// RotatePlacement and RotatePlacementAboutAxis are RKGEOM's (one body
// there), which the repair services reach without this layer.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPlacementRotation.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/core/RkgTransform.h"

class RkgAxis2Placement;

// A rigid motion with one uniform scale, filled by RkgTransform::SetRotation.
struct PALVEX_API RigidTransform : RkgTransform {
    // Scale 1, flags 0, the identity matrix and no translation.
    RigidTransform() noexcept = default;
    // p <- M p, then p <- scale p when scale is not 1, then p <- p + translation.
    void ApplyToPoint(Point3& point) const noexcept;
};

// A placement's frame, in the placement's member order.
struct PALVEX_API RkXKFrame {
    Point3 origin;
    Point3 zDirection;
    Point3 yDirection;
    Point3 xDirection;
};

// The axis of a rotation: a point on it and its unit direction.
struct PALVEX_API RkXKRotationAxis {
    Point3 point;
    Point3 direction;
};

// 1 when u and v point the same way within the angle (radians), -1 when
// opposite within it, 0 otherwise and for a zero vector.
PALVEX_API std::int32_t AreVectorsParallel(const Point3& u, const Point3& v, double angle);
// Rotates origin, X and Y, then Z = unit(X x Y). Raises the zero-vector
// error when X and Y have become parallel.
PALVEX_API void RotateFrame(RkXKFrame& frame, const RkXKRotationAxis& axis, double angle);
// v <- M v, M nine doubles row by row.
PALVEX_API void Matrix3MultiplyVector(Point3& vector, const double matrix[9]) noexcept;
// a <- a x b.
PALVEX_API void Vector3CrossInPlace(Point3& a, const Point3& b) noexcept;
// result = (a x b) / |a x b|; a cross product without length raises the
// zero-vector error (result untouched).
PALVEX_API Point3& Vector3UnitCross(const Point3& a, Point3& result, const Point3& b);
// Reverses the elements [first, end) in place; nothing unless first < size
// and end <= size.
PALVEX_API void ReversePointRange(RkgArray<Point3>& points, std::uint32_t first, std::uint32_t end);
PALVEX_API void ReversePointerRange(RkgArray<void*>& pointers, std::uint32_t first, std::uint32_t end);
// Exact comparison of the three coordinates (-0 equals 0; NaN equals nothing).
PALVEX_API bool Point3IsEqual(const Point3& a, const Point3& b) noexcept;
