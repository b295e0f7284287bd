#pragma once
// Small readings the dimension layouts share: the plane point of a stored
// position, the scale and extra factor of the tessellation parameter, and
// the colour of the first leader's graphics record.

#include <cmath>
#include <cstdint>

#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessParam.h"
#include "rkgeom/core/RkgPoint.h"

struct DimensionLayoutData;
class RkKRiMarkup;
class RkMarkupDimension;

namespace palvex::detail {

inline constexpr double kDimensionPi = 3.14159265358979323846;

// The plane coordinates of a 2D position; false for a null position and for
// positions of the other kinds.
inline bool PositionPoint2d(RkMarkupPosition* position, Point2& out) {
    if (position == nullptr) {
        return false;
    }
    const double* const uv = position->GetPlaneCoordinates();
    if (uv == nullptr) {
        return false;
    }
    out = Point2(uv[0], uv[1]);
    return true;
}

// The first position of a leader, when it has one and it is 2D.
inline RkMarkupPosition* First2dPosition(const RkMarkupLeader* leader) {
    if (leader == nullptr || leader->Positions().size == 0) {
        return nullptr;
    }
    RkMarkupPosition* const first = leader->Positions().data[0].GetPointer();
    Point2 p;
    return PositionPoint2d(first, p) ? first : nullptr;
}

// The tessellation scale, 1.0 when its magnitude is below 1e-12.
inline double UsableDimensionScale(const RkMarkupTessParam& parameters) {
    return std::fabs(parameters.TextSizeDivisor) < 1e-12 ? 1.0 : parameters.TextSizeDivisor;
}

// The extra factor in force.
inline double DimensionExtraFactor(const RkMarkupTessParam& parameters) {
    return parameters.UseTextScale != 0 ? parameters.TextScale : 1.0;
}

inline Point2 Midpoint2(const Point2& a, const Point2& b) { return Point2((a.x + b.x) / 2.0, (a.y + b.y) / 2.0); }

// The representation's own colour from the first leader's graphics record
// when that record names a line style.
void TakeFirstLeaderColor(RkKRiMarkup& representation, const RkMarkup& markup);

// directionAngle from the direction; lineAngle and leaderAngle reflected
// (2 pi minus themselves) when the lists' ends turn clockwise.
void SetDirectionAngles(DimensionLayoutData& data);

// The straight layouts' move of the value point v along the dimension line
// by the along offset (nothing below 1e-12): from the midpoint for arrow
// placements 0 and 1, from the first line's end (the second's when swapped)
// for placement 2.
void MoveValueAlongLine(const RkMarkupDimension& markup, const DimensionLayoutData& data, Point2& v);

}  // namespace palvex::detail
