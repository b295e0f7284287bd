#include "tessellation/containers/RkBoundingSphere.h"

void ScaleBoundingSphere(RkBoundingSphere& sphere, double factor) {
    if (factor <= 0.0) {
        return;
    }
    sphere.center = Point3(sphere.center.x * factor, sphere.center.y * factor, sphere.center.z * factor);
    sphere.radius *= factor;
}
