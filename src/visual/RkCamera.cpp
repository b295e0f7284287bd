/*
 * Holds a scene camera's view parameters and derives a coordinate frame from them. The
 * constructors and the assignment store the values as given, without checking or normalising them.
 * GetPlacement therefore does its own checks each time and reports a degenerate view through its
 * status.
 */
#include "visual/RkCamera.h"

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// Each coordinate of the default position, and half the default far plane. The origin is then
// about 21382 away, nearer than the far plane at 24690.
constexpr double kDefaultDistance = 12345.0;
constexpr double kSixthOfPi = 0.5235987755982988;
constexpr std::uint32_t kCameraPRCType = 742;
constexpr std::uint32_t kFailed = 0xFFFFFFFF;

Point3 FromArray(const double v[3]) { return Point3(v[0], v[1], v[2]); }

}  // namespace

RkCamera::RkCamera() noexcept
    : position(kDefaultDistance, kDefaultDistance, kDefaultDistance),
      target(0, 0, 0),
      up(0, 0, 1),
      horizontalAngle(kSixthOfPi),
      verticalAngle(kSixthOfPi),
      farPlane(2 * kDefaultDistance) {}

RkCamera::RkCamera(const double newPosition[3], const double newTarget[3], const double newUp[3],
                   double newHorizontalAngle, double newVerticalAngle, double newAspectRatio, double newNear,
                   double newFar, double newZoom, bool newOrthographic)
    : orthographic(newOrthographic),
      position(FromArray(newPosition)),
      target(FromArray(newTarget)),
      up(FromArray(newUp)),
      horizontalAngle(newHorizontalAngle),
      verticalAngle(newVerticalAngle),
      aspectRatio(newAspectRatio),
      nearPlane(newNear),
      farPlane(newFar),
      zoom(newZoom) {}

// Copies member by member, so a new field has to be added here by hand; the defaulted copy
// constructor picks it up by itself.
RkCamera& RkCamera::operator=(const RkCamera& other) {
    if (this == &other) {
        return *this;
    }
    RkPRCBase::operator=(other);
    orthographic = other.orthographic;
    position = other.position;
    target = other.target;
    up = other.up;
    horizontalAngle = other.horizontalAngle;
    verticalAngle = other.verticalAngle;
    aspectRatio = other.aspectRatio;
    nearPlane = other.nearPlane;
    farPlane = other.farPlane;
    zoom = other.zoom;
    return *this;
}

RkCamera::~RkCamera() = default;

RKG_DEFINE_KIND(RkCamera, kRkCameraType)

std::uint32_t RkCamera::GetPRCType() const { return kCameraPRCType; }

std::uint32_t RkCamera::GetPlacement(RkgAxis2Placement& placement) const {
    // Normalising answers non-zero when the squared length is not above 1e-24.
    Point3 direction = Vector3Difference(target, position);
    if (Vector3Normalize(direction) != 0) {
        return kFailed;
    }
    // From (0, -10, 0) towards the origin with up (0, 0, 1), the direction is (0, 1, 0) and X
    // becomes (1, 0, 0). An up vector along the direction gives a zero X, which Initialize has to
    // refuse; any non-zero status from it becomes kFailed.
    const Point3 x = Vector3Cross(direction, up);
    return placement.Initialize(position, x, up, 0) == 0 ? 0 : kFailed;
}
