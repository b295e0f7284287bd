/*
 * Merges boxes and spheres by working on boxes throughout: SetFromBox derives centre and radius
 * from a box, and AddBox and AddSphere lead back to it by standing the cube inscribed in a sphere
 * in for that sphere. The sign of the radius says whether there is a sphere yet, so both test it
 * before they merge.
 */
#include "tessellation/containers/RkBoundingSphere.h"

#include <algorithm>
#include <cmath>

namespace {

// max >= min on all three axes; a NaN makes it false.
bool IsValidBox(const Box3& box) {
    return box.max.x >= box.min.x && box.max.y >= box.min.y && box.max.z >= box.min.z;
}

// The box whose half diagonal is the radius, around the centre.
Box3 InscribedCube(const RkBoundingSphere& sphere) {
    // A cube of half side h has half diagonal h * sqrt(3), so SetFromBox on this cube gives the
    // same sphere back, up to rounding.
    const double half = sphere.radius / std::sqrt(3.0);
    const Point3& c = sphere.center;
    return Box3(Point3(c.x - half, c.y - half, c.z - half), Point3(c.x + half, c.y + half, c.z + half));
}

}  // namespace

void ScaleBoundingSphere(RkBoundingSphere& sphere, double factor) { (void)sphere.Scale(factor); }

std::uint32_t RkBoundingSphere::Scale(double factor) {
    // Also refuses NaN.
    if (!(factor > 0.0)) {
        return 1;
    }
    center = Point3(center.x * factor, center.y * factor, center.z * factor);
    radius *= factor;
    return 0;
}

void RkBoundingSphere::Reset() noexcept { *this = RkBoundingSphere(); }

std::uint32_t RkBoundingSphere::AddSphere(const RkBoundingSphere& other) {
    if (other.radius < 0.0) {
        return 0;
    }
    if (radius >= 0.0) {
        // Radius 0 counts as computed: its cube is a single point, which IsValidBox accepts.
        return AddBox(InscribedCube(other));
    }
    *this = other;
    return 0;
}

std::uint32_t RkBoundingSphere::SetFromBox(const Box3& box) {
    if (!IsValidBox(box)) {
        return 1;
    }
    const double dx = box.max.x - box.min.x;
    const double dy = box.max.y - box.min.y;
    const double dz = box.max.z - box.min.z;
    center = Point3((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2);
    radius = std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
    return 0;
}

std::uint32_t RkBoundingSphere::AddBox(const Box3& box) {
    if (!IsValidBox(box)) {
        return 1;
    }
    if (radius < 0.0) {
        return SetFromBox(box);
    }
    // With centre 0 and radius sqrt(3) the cube spans -1 to 1; adding a box from (0, 0, 0) to (3,
    // 1, 1) moves the centre to (1, 0, 0) and makes the radius sqrt(24) / 2, about 2.45.
    const Box3 cube = InscribedCube(*this);
    const Box3 united(Point3(std::min(box.min.x, cube.min.x), std::min(box.min.y, cube.min.y),
                             std::min(box.min.z, cube.min.z)),
                      Point3(std::max(box.max.x, cube.max.x), std::max(box.max.y, cube.max.y),
                             std::max(box.max.z, cube.max.z)));
    return SetFromBox(united);
}
