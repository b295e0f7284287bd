// The angular dimension layout: the vertex and the two arms from the
// markup's leaders, the dimension arc between the arms, an extension of the
// arc towards a value moved by its along offset, and the value's anchor with
// an optional leader.

#include <cmath>

#include "markup/kinds/RkMarkupDimension.h"
#include "markup/representation/dimensions/DimensionLayoutData.h"
#include "markup/representation/dimensions/DimensionLayoutSupport.h"
#include "markup/representation/dimensions/MarkupGeometry.h"
#include "markup/representation/dimensions/RkKRiCADDimensionVariants.h"
#include "rkgeom/core/RkgVectorHelpers.h"

using palvex::detail::kDimensionPi;
using palvex::detail::PositionPoint2d;

namespace {

// Radians per degree. Arc angles below are held in degrees and the angles in the layout data in
// radians, so each crossing multiplies or divides by this.
constexpr double kDegree = kDimensionPi / 180.0;

// The quadrant of an angle in degrees (0 for [0, 90], 1 for (90, 180], 2
// for (180, 270), 3 for [270, 360]); an angle past 360 (the mid angle runs
// up to 540) is taken modulo 360 first.
int Quadrant(double m) {
    // Exactly 360 is not reduced and gives quadrant 3, while 450 becomes 90 and gives quadrant 0.
    if (m > 360.0) {
        m = std::fmod(m, 360.0);
    }
    if (m <= 90.0) {
        return 0;
    }
    if (m <= 180.0) {
        return 1;
    }
    return m < 270.0 ? 2 : 3;
}

// Adds the arm's two points to its extension line, the one nearer the
// vertex first.
void AddArm(RkKRiCADDimension& dimension, const Point2& o, const Point2& arm, const Point2& end,
            std::uint32_t which) {
    // When a leader gave no second point, end is the vertex itself at distance 0, so the extension
    // line starts at the vertex and runs out to the arm. Equal distances put end first.
    const bool armFirst = Point2SquaredDistance(o, arm) < Point2SquaredDistance(o, end);
    dimension.AddExtensionLinePoint(armFirst ? arm : end, which);
    dimension.AddExtensionLinePoint(armFirst ? end : arm, which);
}

}  // namespace

// Leader 0 supplies the vertex, leaders 1 and 2 the arms. From these come the radius and the
// start, end and middle angles of the arc, and from the middle or the second arm the direction of
// value and leader. A return of -1 can come after the colour, placement or arc centre has already
// been changed.
std::int32_t RkKRiCADDimensionAngle::BuildLayout(const RkMarkupDimension& markup, RkMarkupTessParam& parameters,
                                                 double& angle) {
    DimensionLayoutData data;
    Point2 textPosition;
    if (!PositionPoint2d(markup.GetPosition(), textPosition) || markup.Leaders().size == 0) {
        return -1;
    }
    palvex::detail::TakeFirstLeaderColor(*this, markup);
    Point2 o;
    Point2 arms[2];
    Point2 ends[2];
    bool endsSet[2] = {false, false};
    bool found = false;
    const auto& leaders = markup.Leaders();
    for (std::uint32_t i = 0; i < leaders.size && i < 3; ++i) {
        const RkMarkupLeader* const leader = leaders.data[i].GetPointer();
        RkMarkupPosition* const first = palvex::detail::First2dPosition(leader);
        if (first == nullptr) {
            continue;
        }
        found = true;
        // Only the vertex leader places the representation; when it has no 2D position, the loop
        // skips it and no placement is computed here.
        if (i == 0) {
            (void)ComputeMarkupPlacement(*this, markup, first, parameters, nullptr);
        }
        const auto& positions = leader->Positions();
        bool firstVisited = true;
        // Walks backwards, and the test before the decrement keeps the unsigned index from
        // wrapping on an empty list. With usable positions P0, P1, P2 an arm leader yields arm P2
        // and end P0, since later passes overwrite end. The vertex leader yields P0 for the same
        // reason.
        for (std::uint32_t k = positions.size; k-- > 0;) {
            Point2 p;
            if (!PositionPoint2d(positions.data[k].GetPointer(), p)) {
                continue;
            }
            if (i == 0) {
                o = p;
            } else if (firstVisited) {
                arms[i - 1] = p;
            } else {
                ends[i - 1] = p;
                endsSet[i - 1] = true;
            }
            firstVisited = false;
        }
    }
    if (!found) {
        return -1;
    }
    arcCenter = o;
    for (int k = 0; k < 2; ++k) {
        if (!endsSet[k]) {
            ends[k] = o;
        }
    }
    if (!GetMainPlacement().IsNull()) {
        data.storedTextPosition = textPosition;
    }
    if (markup.dimensionLine.IsNull() || ReadDimensionLine(markup, parameters, data) != 0) {
        return -1;
    }
    const Point2& a1Point = arms[0];
    const Point2& a2Point = arms[1];
    AddArm(*this, o, a1Point, ends[0], 0);
    AddLinePoint(a1Point, data.secondArrowKind, 0);
    AddArm(*this, o, a2Point, ends[1], 1);
    AddLinePoint(a2Point, data.firstArrowKind, 1);
    SetArrowShape(data.firstSymbolShape[0], data.firstSymbolShape[1], 0);
    SetArrowShape(data.secondSymbolShape[0], data.secondSymbolShape[1], 1);

    const double r = Point2Distance(o, a1Point);
    const double a1 = Vector2AngleDegrees(Vector2Difference(a1Point, o));
    double a2 = Vector2AngleDegrees(Vector2Difference(a2Point, o));
    // Keeps the sweep running counterclockwise from the first arm to the second. Arms at 350 and
    // 20 degrees become 350 and 380, so the middle is 365, which is 5 degrees, and not 185 on the
    // far side.
    if (a2 < a1) {
        a2 += 360.0;
    }
    const double m = (a1 + a2) / 2.0;
    const bool offset = std::fabs(data.textOffsetAlong) >= 1e-12;
    double g = 0.0;
    if (offset) {
        // An offset along the arc divided by the radius is an angle in radians: 5 on a radius of
        // 10 gives 0.5. A zero radius is replaced by 1 to avoid the division by zero.
        g = data.textOffsetAlong / (r == 0.0 ? 1.0 : r);
        const double t = markup.lineOption == 2 ? a1 * kDegree - g : m * kDegree + g;
        arcExtensionPoint = Vector2Add(arcCenter, Point2(r * std::cos(t), r * std::sin(t)));
        // Compared in the same unwrapped range as a1 and a2. With arms at 0 and 60 degrees, radius
        // 10 and offset 10, the value sits at 30 + 57.3 = 87.3 degrees, past the second arm, so
        // the arc is extended. A value exactly on an arm also counts as outside.
        const double degrees = t / kDegree;
        extendArc = degrees > a1 && degrees < a2 ? 0 : 1;
    }
    const int q = Quadrant(m);
    const Point2 pm = Vector2Add(o, Point2(r * std::cos(m * kDegree), r * std::sin(m * kDegree)));
    Point2 u = (data.lineKind == 0 || data.lineKind == 2 || data.lineKind == 3) ? Vector2Difference(pm, o)
                                                                              : Vector2Difference(a2Point, o);
    (void)Vector2Normalize(u);
    // The radial direction turned a quarter counterclockwise, which is the arc's tangent. A middle
    // at 90 degrees gives the tangent (-1, 0), hence a direction angle of 180 degrees.
    const Point2 normal(-u.y, u.x);
    data.directionAngle = Vector2AngleDegrees(normal) * kDegree;

    if (data.lineKind == 0) {
        // Text that would read upside down gets a half turn: 180 degrees becomes 360. Exactly 90
        // is left alone, exactly 270 is turned.
        if (data.directionAngle > kDimensionPi / 2.0 && data.directionAngle <= 3.0 * kDimensionPi / 2.0) {
            data.directionAngle += kDimensionPi;
        }
        data.textAngle = data.directionAngle;
        if (data.useStoredTextPosition != 0) {
            SetAnchor2d(data.storedTextPosition);
        } else if (!offset) {
            SetAnchor2d(pm);
        } else {
            SetAnchor2d(arcExtensionPoint);
            // The text turns with its anchor to stay tangent to the arc. Option 2 measures back
            // from the first arm, so its tangent is rebuilt from that angle; otherwise the
            // middle's tangent advances by g.
            data.textAngle = markup.lineOption == 2 ? a1 * kDegree + kDimensionPi / 2.0 - g : data.textAngle + g;
        }
    } else {
        const double k = palvex::detail::DimensionExtraFactor(parameters) * (data.swapped != 0 ? -1.0 : 1.0);
        const double s = palvex::detail::UsableDimensionScale(parameters);
        // A length of practically zero means the default, 10.0 over the scale, so 5 at a scale of
        // 2. A given length is not divided by the scale. The sign in k makes a swapped dimension's
        // leader run the opposite way.
        const double length =
            (std::fabs(data.leaderLength) < 1e-12 ? 10.0 / s : data.leaderLength) * k;
        if (data.lineKind != 2) {
            const double reference = parameters.ReferenceAngle * kDegree;
            const bool right = q == 0 || q == 3;
            const bool upper = q == 0 || q == 1;
            // Codes 0 and 1 subtract the reference angle, 3 and 4 choose the same directions
            // without it, and 6 to 8 follow the arc's tangent. With the middle at 135 degrees,
            // code 3 gives 180 and code 4 gives 90. Other codes keep the angle already in the
            // data.
            switch (data.leaderAngleCode) {
                case 0: data.textAngle = (right ? 0.0 : kDimensionPi) - reference; break;
                case 1: data.textAngle = (upper ? kDimensionPi / 2.0 : 3.0 * kDimensionPi / 2.0) - reference; break;
                case 3: data.textAngle = right ? 0.0 : kDimensionPi; break;
                case 4: data.textAngle = upper ? kDimensionPi / 2.0 : 3.0 * kDimensionPi / 2.0; break;
                case 6: data.textAngle = data.directionAngle; break;
                case 7: data.textAngle = data.directionAngle + kDimensionPi / 2.0; break;
                case 8: data.textAngle = data.directionAngle + data.leaderAngle; break;
                default: break;
            }
        }
        // The tangent lies 90 degrees ahead of the radial direction, so for a leader starting at
        // the middle a line angle of 90 degrees points straight away from the vertex when the
        // length is positive.
        const double w = data.directionAngle - data.lineAngle;
        if (data.lineKind == 2) {
            data.textAngle = w;
        }
        // Recorded before the half turn below, so the member keeps the chosen direction while the
        // layout data holds the readable one.
        textAngle = static_cast<float>(data.textAngle);
        hasTextAngle = 1;
        if (data.textAngle > 3.0 * kDimensionPi / 2.0 || data.textAngle <= kDimensionPi / 2.0) {
            data.textSide = 0;
        } else {
            data.textSide = 2;
            data.textAngle += kDimensionPi;
        }
        Point2 end;
        // Kind 1 continues the arc from the second arm, so its leader end is found along the
        // circle; the other kinds leave the arc's middle in a straight line.
        if (data.lineKind == 1) {
            AddLeaderPoint(a2Point, data.leaderArrowKind);
            MovePointAlongArc(arcCenter, a2Point, r, normal, end, length);
        } else {
            AddLeaderPoint(pm, data.leaderArrowKind);
            end = Vector2Add(pm, Point2(std::cos(w) * length, std::sin(w) * length));
        }
        AddLeaderPoint(end, -1);
        SetAnchor2d(data.useStoredTextPosition != 0 ? data.storedTextPosition : end);
    }
    if (data.lineKind != 0 && leaderPoints.Size() >= 2) {
        FollowLeaderDirection(data);
    }
    return FinishLayout(markup, parameters, data, angle);
}
