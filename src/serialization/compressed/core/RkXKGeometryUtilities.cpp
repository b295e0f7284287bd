/*
 * Supplies stateless vector and frame arithmetic: rotating points and frames, testing directions
 * for parallelism, normalised cross products and in-place array reversal. Matrix3MultiplyVector
 * does the linear part for points and directions alike, while ApplyToPoint adds scale and
 * translation, so directions go through the matrix alone. A vector too short to normalise ends in
 * the zero-vector error instead of a division by almost nothing.
 */
#include "serialization/compressed/core/RkXKGeometryUtilities.h"

#include <cmath>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// The smallest normal double: a length not above it has no direction.
constexpr double kZeroLength = 2.2250738585072014e-308;

Point3 UnitOrRaise(const Point3& v) {
    const double length = std::sqrt(Vector3Dot(v, v));
    // Written as a negated comparison so that a NaN length raises as well.
    if (!(length > kZeroLength)) {
        RaiseZeroVector();
    }
    return Vector3Divide(v, length);
}

}  // namespace

void RigidTransform::ApplyToPoint(Point3& point) const noexcept {
    Matrix3MultiplyVector(point, matrix);
    if (scale != 1.0) {
        point = Vector3Scale(point, scale);
    }
    point = Vector3Add(point, translation);
}

std::int32_t AreVectorsParallel(const Point3& u, const Point3& v, double angle) {
    const double length = std::sqrt(Vector3Dot(u, u)) * std::sqrt(Vector3Dot(v, v));
    if (!(length > 0.0)) {
        return 0;
    }
    const double c = Vector3Dot(u, v) / length;
    // With angle 0.5 the limit is about 0.878: a cosine of 0.9 gives 1, -0.9 gives -1 and 0.5
    // gives 0.
    const double limit = std::cos(angle);
    if (c >= limit) {
        return 1;
    }
    return -limit >= c ? -1 : 0;
}

void RotateFrame(RkXKFrame& frame, const RkXKRotationAxis& axis, double angle) {
    RigidTransform motion;
    motion.SetRotation(axis.point, axis.direction, angle);
    motion.ApplyToPoint(frame.origin);
    // Directions turn without the translation.
    RigidTransform forX;
    forX.SetRotation(axis.point, axis.direction, angle);
    Matrix3MultiplyVector(frame.xDirection, forX.matrix);
    RigidTransform forY;
    forY.SetRotation(axis.point, axis.direction, angle);
    Matrix3MultiplyVector(frame.yDirection, forY.matrix);
    // Z is computed afresh from the turned X and Y, so the old Z is not read and the frame stays
    // right-handed.
    Vector3UnitCross(frame.xDirection, frame.zDirection, frame.yDirection);
}

void Matrix3MultiplyVector(Point3& vector, const double matrix[9]) noexcept {
    const Point3 v = vector;
    vector = Point3(matrix[0] * v.x + matrix[1] * v.y + matrix[2] * v.z,
                    matrix[3] * v.x + matrix[4] * v.y + matrix[5] * v.z,
                    matrix[6] * v.x + matrix[7] * v.y + matrix[8] * v.z);
}

void Vector3CrossInPlace(Point3& a, const Point3& b) noexcept { a = Vector3Cross(a, b); }

Point3& Vector3UnitCross(const Point3& a, Point3& result, const Point3& b) {
    // The unit vector is complete before it is assigned, so result may be the same object as a or
    // b.
    result = UnitOrRaise(Vector3Cross(a, b));
    return result;
}

void ReversePointRange(RkgArray<Point3>& points, std::uint32_t first, std::uint32_t end) {
    points.Reverse(first, end);
}

void ReversePointerRange(RkgArray<void*>& pointers, std::uint32_t first, std::uint32_t end) {
    pointers.Reverse(first, end);
}

bool Point3IsEqual(const Point3& a, const Point3& b) noexcept { return a.x == b.x && a.y == b.y && a.z == b.z; }
