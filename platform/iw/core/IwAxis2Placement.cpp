/*
 * Builds an orthonormal frame and maps vectors and points through it. Inverse relies on the frame
 * that Set keeps orthonormal, since only then is the transpose the inverse.
 */
#include "iw/core/IwAxis2Placement.h"

std::uint32_t IwAxis2Placement::Set(const IwVector3d& newOrigin, const IwVector3d& xAxis,
                                    const IwVector3d& yAxis) noexcept {
    IwVector3d x = xAxis;
    if (x.Unitize() != 1000) {
        *this = IwAxis2Placement{};
        return 1007;
    }
    // Removes the part of Y along X: X (2,0,0) and Y (1,3,0) leave (0,3,0), made unit as (0,1,0).
    IwVector3d y = yAxis - x * yAxis.Dot(x);
    if (y.Unitize() != 1000 || y.Length() == 0.0) {
        *this = IwAxis2Placement{};
        return 1007;
    }
    origin = newOrigin;
    axes = {x, y, x.Cross(y)};
    return 1000;
}

IwVector3d IwAxis2Placement::TransformVector(const IwVector3d& v) const noexcept {
    return axes[0] * v.x + axes[1] * v.y + axes[2] * v.z;
}

IwVector3d IwAxis2Placement::TransformPoint(const IwVector3d& p) const noexcept { return origin + TransformVector(p); }

IwAxis2Placement IwAxis2Placement::Inverse() const noexcept {
    // The transpose of the frame, with the origin taken back through it.
    IwAxis2Placement inverse;
    inverse.axes = {IwVector3d{axes[0].x, axes[1].x, axes[2].x}, IwVector3d{axes[0].y, axes[1].y, axes[2].y},
                    IwVector3d{axes[0].z, axes[1].z, axes[2].z}};
    // A world point p must go to R^T(p - origin), so the new origin is minus the rotated old one.
    const IwVector3d back = inverse.TransformVector(origin);
    inverse.origin = back * -1.0;
    return inverse;
}
