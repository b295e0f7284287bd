// The straight dimension layout (linear, distance and length dimensions):
// extension lines, a dimension line between their ends, and the value at
// the middle moved by its along offset, with an optional value leader.

#include <cmath>

#include "markup/kinds/RkMarkupDimension.h"
#include "markup/representation/dimensions/DimensionLayoutData.h"
#include "markup/representation/dimensions/DimensionLayoutSupport.h"
#include "markup/representation/dimensions/MarkupGeometry.h"
#include "markup/representation/dimensions/RkKRiCADDimensionVariants.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace palvex::detail {

// Lays out a straight dimension in one pass over a record on the stack. The extension-line points
// are read and oriented first, then the dimension line, whose symbols and direction depend on that
// orientation. The value position is taken from the line ends before the funnel bends them; the
// end and centre points are taken after it. The leader and the final settings come last because
// they read the points and angles that the earlier steps stored.
void SetDirectionAngles(DimensionLayoutData& data) {
    data.directionAngle = Vector2AngleDegrees(data.direction) * kDimensionPi / 180.0;
    // When the ends turn clockwise, both angles are measured the other way round: 30 degrees
    // becomes 330, in radians here.
    if (PolylineEndsTurnClockwise(data.firstPoints, data.secondPoints)) {
        data.lineAngle = 2.0 * kDimensionPi - data.lineAngle;
        data.leaderAngle = 2.0 * kDimensionPi - data.leaderAngle;
    }
}

void MoveValueAlongLine(const RkMarkupDimension& markup, const DimensionLayoutData& data, Point2& v) {
    if (std::fabs(data.textOffsetAlong) < 1e-12) {
        return;
    }
    Point2 base = v;
    if (markup.lineOption == 2) {
        // Once the lists are exchanged, the stored first line sits in the second list, so this
        // picks the same stored end in both cases.
        base = data.swapped != 0 ? data.SecondLast() : data.FirstLast();
    }
    // The direction runs from the first list to the second and so reverses with an exchange; the
    // sign undoes that. With direction (1, 0), offset 3 and base (5, 0) the value lands at (8, 0),
    // or at (2, 0) when swapped.
    const double s = data.swapped != 0 ? -1.0 : 1.0;
    v = Vector2Add(base, Vector2Scale(data.direction, data.textOffsetAlong * s));
}

}  // namespace palvex::detail

std::int32_t RkKRiCADDimensionLinear::BuildLayout(const RkMarkupDimension& markup, RkMarkupTessParam& parameters,
                                                  double& angle) {
    DimensionLayoutData data;
    if (ReadExtensionLinePoints(markup, parameters, data) != 0) {
        return -1;
    }
    // The orientation reads the second point of the first list, so shorter lists keep their stored
    // order.
    if (dimensionType != kTypeAngle && data.firstPoints.size >= 2 && data.secondPoints.size >= 2) {
        OrientExtensionLines(data);
    }
    if (markup.dimensionLine.IsNull() || ReadDimensionLine(markup, parameters, data) != 0) {
        return -1;
    }
    // An empty list has no last point; the reading can succeed with one, so it is refused before
    // FirstLast and SecondLast are used.
    if (data.firstCount <= 0 || data.secondCount <= 0) {
        return -1;
    }
    palvex::detail::SetDirectionAngles(data);
    Point2 v = palvex::detail::Midpoint2(data.FirstLast(), data.SecondLast());
    if (dimensionType == 18) {
        // A cumulated distance measures its value back from the second end.
        const Point2& base = data.swapped != 0 ? data.FirstLast() : data.SecondLast();
        const double s = data.swapped != 0 ? 1.0 : -1.0;
        // Unswapped, with the second end at (10, 0), direction (1, 0) and offset 3, the value
        // lands at (7, 0).
        v = Vector2Add(base, Vector2Scale(data.direction, data.textOffsetAlong * s));
    } else {
        palvex::detail::MoveValueAlongLine(markup, data, v);
    }
    // The funnel may change the last points and their counts, so it must run before the lines and
    // arrows are added.
    ApplyExtensionLineFunnel(markup.extentionLine, data);
    AddExtensionLinesAndArrows(data);
    data.endPoint = data.swapped != 0 ? data.FirstLast() : data.SecondLast();
    data.centrePoint = palvex::detail::Midpoint2(data.FirstLast(), data.SecondLast());
    if (data.lineKind != 0) {
        // Line kind 0 skips this because PlaceValueLeader sets the text angle from the direction
        // itself.
        ComputeTextAngle(parameters, data);
    }
    const Point2 p = data.lineKind == 0 ? v : (data.lineKind == 1 ? data.endPoint : data.centrePoint);
    PlaceValueLeader(markup, parameters, data, p);
    return FinishLayout(markup, parameters, data, angle);
}

std::int32_t RkKRiCADDimensionLinearDistance::BuildLayout(const RkMarkupDimension& markup,
                                                          RkMarkupTessParam& parameters, double& angle) {
    return RkKRiCADDimensionLinear::BuildLayout(markup, parameters, angle);
}

std::int32_t RkKRiCADDimensionLinearLength::BuildLayout(const RkMarkupDimension& markup,
                                                        RkMarkupTessParam& parameters, double& angle) {
    return RkKRiCADDimensionLinear::BuildLayout(markup, parameters, angle);
}
