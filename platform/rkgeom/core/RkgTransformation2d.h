#pragma once
// The 2D form of the PRC transformation, as 2D curves carry it: the same
// behaviour byte with a 2D origin, X and Y axes, scales or the 2x2 matrix.
// It is the transformation of the XY plane, held in its 3D form so that both
// read their members by the same rules.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/core/RkgTransformation.h"

class PALVEX_API RkgTransformation2d {
public:
    // The identity (behaviour 0).
    RkgTransformation2d() noexcept = default;

    std::uint8_t GetBehaviour() const noexcept { return spatial.GetBehaviour(); }
    Point2 GetOrigin() const noexcept;
    // Unit axes; the scales are apart.
    Point2 GetXAxis() const noexcept;
    Point2 GetYAxis() const noexcept;
    Point2 GetScaleVector() const noexcept;
    double GetScale() const noexcept { return spatial.GetScale(); }
    bool IsIdentity() const noexcept { return spatial.IsIdentity(); }

    // Row-major 2x2 linear part and translation.
    void GetAffine(double matrix[4], Point2& translation) const noexcept;
    // Sets the members from an affine map, choosing the narrowest behaviour.
    void SetAffine(const double matrix[4], const Point2& translation) noexcept;

    Point2 TransformPoint(const Point2& point) const noexcept;

    // The 3D form acting in the XY plane (z scaled as x).
    const RkgTransformation& ToTransformation() const noexcept { return spatial; }
    // The XY action of a 3D transformation whose x and y do not move z: 9001
    // when z moves with x, y or by a translation, 9006 for a homogeneous one.
    // Unchanged on failure.
    std::int32_t SetFromTransformation(const RkgTransformation& transformation) noexcept;

private:
    RkgTransformation spatial;
};
