#include "rkgeom/core/RkgAxis2Placement.h"

#include <cfloat>
#include <cmath>

#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// hypot keeps the length of tiny and huge vectors exact where the squared
// length would underflow or overflow.
double Length(const Point3& v) { return std::hypot(v.x, v.y, v.z); }

// A first direction no longer than this has no direction (the library's
// normalisation bound, 1e-24 on the squared length).
constexpr double MinimumLength = 1e-12;
// Second is parallel to first when its part across first is within this
// fraction of its own length.
constexpr double ParallelTolerance = 1e-12;
// Below this in both x and y, Z is too close to the world Z axis for the cross
// product with it to be reliable.
constexpr double NearWorldZ = 1.0 / 64.0;

constexpr std::int32_t NoFirstDirection = 1;
constexpr std::int32_t ParallelDirections = 2;
constexpr std::int32_t NoAxisDirection = 3;

}  // namespace

RkgAxis2Placement::RkgAxis2Placement() noexcept
    : origin(), zDirection(0.0, 0.0, 1.0), yDirection(0.0, 1.0, 0.0), xDirection(1.0, 0.0, 0.0) {}

std::int32_t RkgAxis2Placement::Initialize(const Point3& newOrigin, const Point3& first, const Point3& second,
                                           std::int32_t flag) {
    const double firstLength = Length(first);
    if (!(firstLength > MinimumLength) || !std::isfinite(firstLength)) {
        return NoFirstDirection;
    }
    const Point3 x = Vector3Divide(first, firstLength);
    const Point3 across = Vector3Difference(second, Vector3Scale(x, Vector3Dot(second, x)));
    const double acrossLength = Length(across);
    const double secondLength = Length(second);
    if (!(acrossLength > ParallelTolerance * secondLength) || !std::isfinite(acrossLength)) {
        return ParallelDirections;
    }
    const Point3 other = Vector3Divide(across, acrossLength);
    origin = newOrigin;
    xDirection = x;
    if (flag == 0) {
        yDirection = other;
        zDirection = Vector3Cross(x, other);
    } else {
        zDirection = other;
        yDirection = Vector3Cross(other, x);
    }
    return 0;
}

std::int32_t RkgAxis2Placement::InitializeFromAxis(const Point3& newOrigin, const Point3& direction) {
    const double length = Length(direction);
    if (!(length > DBL_MIN) || !std::isfinite(length)) {
        return NoAxisDirection;
    }
    const Point3 z = Vector3Divide(direction, length);
    const bool nearWorldZ = std::fabs(z.x) < NearWorldZ && std::fabs(z.y) < NearWorldZ;
    const Point3 helper = nearWorldZ ? Point3(0.0, 1.0, 0.0) : Point3(0.0, 0.0, 1.0);
    Point3 x = Vector3Cross(helper, z);
    if (Vector3Normalize(x) != 0) {
        return NoAxisDirection;
    }
    origin = newOrigin;
    zDirection = z;
    xDirection = x;
    yDirection = Vector3Cross(z, x);
    return 0;
}

void RkgAxis2Placement::SetFrame(const Point3& newOrigin, const Point3& x, const Point3& y,
                                 const Point3& z) noexcept {
    origin = newOrigin;
    xDirection = x;
    yDirection = y;
    zDirection = z;
}

Point3 RkgAxis2Placement::ToGlobalVector(const Point3& local) const noexcept {
    return Point3(local.x * xDirection.x + local.y * yDirection.x + local.z * zDirection.x,
                  local.x * xDirection.y + local.y * yDirection.y + local.z * zDirection.y,
                  local.x * xDirection.z + local.y * yDirection.z + local.z * zDirection.z);
}

Point3 RkgAxis2Placement::ToGlobal(const Point3& local) const noexcept {
    return Vector3Add(origin, ToGlobalVector(local));
}

Point3 RkgAxis2Placement::ToLocalVector(const Point3& global) const noexcept {
    return Point3(Vector3Dot(global, xDirection), Vector3Dot(global, yDirection), Vector3Dot(global, zDirection));
}

Point3 RkgAxis2Placement::ToLocal(const Point3& global) const noexcept {
    return ToLocalVector(Vector3Difference(global, origin));
}

void RkgAxis2Placement::GetMatrix(double matrix[16]) const noexcept {
    const Point3* columns[4] = {&xDirection, &yDirection, &zDirection, &origin};
    for (int c = 0; c < 4; ++c) {
        matrix[c] = columns[c]->x;
        matrix[4 + c] = columns[c]->y;
        matrix[8 + c] = columns[c]->z;
        matrix[12 + c] = c == 3 ? 1.0 : 0.0;
    }
}
