/*
 * Works a plane transformation entirely through its 3D member, so there is no separate 2D state to
 * keep in step. Reads take the x and y of the 3D answer; writes embed the 2x2 map in a 3x3 one
 * where nothing couples z to the plane. SetFromTransformation first checks that a 3D map keeps the
 * XY plane in itself, then stores its planar part through SetAffine.
 */
#include "rkgeom/core/RkgTransformation2d.h"

#include <cmath>

#include "rkgeom/core/RkgGeometryCodes.h"

namespace {

constexpr double kRelative = 1e-12;

}  // namespace

Point2 RkgTransformation2d::GetOrigin() const noexcept {
    const Point3& origin = spatial.GetPlacement().GetOrigin();
    return Point2(origin.x, origin.y);
}

Point2 RkgTransformation2d::GetXAxis() const noexcept {
    const Point3& axis = spatial.GetPlacement().GetXDirection();
    return Point2(axis.x, axis.y);
}

Point2 RkgTransformation2d::GetYAxis() const noexcept {
    const Point3& axis = spatial.GetPlacement().GetYDirection();
    return Point2(axis.x, axis.y);
}

Point2 RkgTransformation2d::GetScaleVector() const noexcept {
    const Point3& scale = spatial.GetScaleVector();
    return Point2(scale.x, scale.y);
}

void RkgTransformation2d::GetAffine(double matrix[4], Point2& translation) const noexcept {
    double m[9];
    Point3 t;
    spatial.GetAffine(m, t);
    matrix[0] = m[0];
    matrix[1] = m[1];
    matrix[2] = m[3];
    matrix[3] = m[4];
    translation = Point2(t.x, t.y);
}

void RkgTransformation2d::SetAffine(const double matrix[4], const Point2& translation) noexcept {
    // z scales as x does, so that a uniform scale of the plane reads as one.
    const double zScale = std::hypot(matrix[0], matrix[2]);
    // When the x column is zero its length cannot serve as the z scale, so z falls back to 1.
    const double m[9] = {matrix[0], matrix[1], 0.0, matrix[2], matrix[3], 0.0, 0.0, 0.0, zScale > 0.0 ? zScale : 1.0};
    spatial.SetAffine(m, Point3(translation.x, translation.y, 0.0));
}

Point2 RkgTransformation2d::TransformPoint(const Point2& point) const noexcept {
    const Point3 p = spatial.TransformPoint(Point3(point.x, point.y, 0.0));
    return Point2(p.x, p.y);
}

std::int32_t RkgTransformation2d::SetFromTransformation(const RkgTransformation& transformation) noexcept {
    if (transformation.IsHomogeneous()) {
        return RkgStatusNotOffered;
    }
    double m[9];
    Point3 t;
    transformation.GetAffine(m, t);
    const double size = std::fabs(m[0]) + std::fabs(m[1]) + std::fabs(m[3]) + std::fabs(m[4]);
    // Slack is relative: m[6] and m[7] are held against the size of the planar part, t.z against
    // that of the translation, where the added 1 leaves a margin for a zero translation. m[2] and
    // m[5] are not looked at because they multiply z, which is 0 in the plane.
    const double reach = 1.0 + std::fabs(t.x) + std::fabs(t.y);
    if (std::fabs(m[6]) > kRelative * size || std::fabs(m[7]) > kRelative * size ||
        std::fabs(t.z) > kRelative * reach) {
        return RkgStatusBadArgument;
    }
    const double planar[4] = {m[0], m[1], m[3], m[4]};
    SetAffine(planar, Point2(t.x, t.y));
    return RkgStatusSuccess;
}
