#include "tessellation/containers/RkBoundingSphere.h"

#include <algorithm>
#include <cmath>

namespace {

// max >= min on all three axes; a NaN makes it false.
bool IsValidBox(const Box3& box) {
    return box.max.x >= box.min.x && box.max.y >= box.min.y && box.max.z >= box.min.z;
}

}  // namespace

void ScaleBoundingSphere(RkBoundingSphere& sphere, double factor) {
    if (factor <= 0.0) {
        return;
    }
    sphere.center = Point3(sphere.center.x * factor, sphere.center.y * factor, sphere.center.z * factor);
    sphere.radius *= factor;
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
    const double half = radius / std::sqrt(3.0);
    const Box3 united(Point3(std::min(box.min.x, center.x - half), std::min(box.min.y, center.y - half),
                             std::min(box.min.z, center.z - half)),
                      Point3(std::max(box.max.x, center.x + half), std::max(box.max.y, center.y + half),
                             std::max(box.max.z, center.z + half)));
    return SetFromBox(united);
}
