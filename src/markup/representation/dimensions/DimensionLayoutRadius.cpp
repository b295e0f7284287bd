// The radius and diameter dimension layouts: the straight layout with a
// side that the radius mode can collapse onto the other, value moves of
// their own, and a text that may follow the value leader or the extension
// lines' first points.

#include <algorithm>
#include <cmath>

#include "markup/dimension/RkDimensionParts.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/representation/dimensions/DimensionLayoutData.h"
#include "markup/representation/dimensions/DimensionLayoutSupport.h"
#include "markup/representation/dimensions/MarkupGeometry.h"
#include "markup/representation/dimensions/RkKRiCADDimensionVariants.h"
#include "rkgeom/core/RkgVectorHelpers.h"

using palvex::detail::Midpoint2;

namespace {

// Lays out radius and diameter dimensions, where one side may be collapsed to a single point close
// to the other. A shared opening step reads and checks both lists, and a shared closing step
// places the leader, the text and the final settings. Between them each variant reshapes a side by
// the radius mode, derives the value position from the reshaped ends, and only then bends and
// draws the lines. The unit direction is fixed while reading, so collapsing a side does not change
// it.
void MoveAll(RkgArray<Point2>& list, const Point2& p) {
    for (std::uint32_t k = 0; k < list.size; ++k) {
        list.data[k] = p;
    }
}

// The reading every radius and diameter layout starts with; -1 when a step
// fails or a list is empty.
std::int32_t ReadRadiusLines(RkKRiCADDimension& dimension, const RkMarkupDimension& markup,
                             RkMarkupTessParam& parameters, DimensionLayoutData& data, bool orient) {
    // Orientation has to come between the two readings: it needs the points, and the dimension
    // line's symbols and direction need its result.
    if (dimension.ReadExtensionLinePoints(markup, parameters, data) != 0) {
        return -1;
    }
    if (orient && data.firstPoints.size >= 2 && data.secondPoints.size >= 2) {
        dimension.OrientExtensionLines(data);
    }
    if (markup.dimensionLine.IsNull() || dimension.ReadDimensionLine(markup, parameters, data) != 0) {
        return -1;
    }
    // Later steps take the last point of both lists without testing again, so an empty list ends
    // the layout here.
    return data.firstCount > 0 && data.secondCount > 0 ? 0 : -1;
}

// Text angle, value leader, leader following (types 5 and 9 only), final
// settings and, for leaders at the line angle, the text along the
// extension lines.
std::int32_t FinishRadiusLayout(RkKRiCADDimension& dimension, const RkMarkupDimension& markup,
                                RkMarkupTessParam& parameters, DimensionLayoutData& data, const Point2& v,
                                double& angle) {
    if (data.lineKind != 0) {
        dimension.ComputeTextAngle(parameters, data);
    }
    const Point2 p = data.lineKind == 0 ? v : (data.lineKind == 1 ? data.endPoint : data.centrePoint);
    // The leader must be placed before FollowLeaderDirection, which reads the last two leader
    // points.
    dimension.PlaceValueLeader(markup, parameters, data, p);
    const std::uint32_t type = dimension.dimensionType;
    // The size test guards the access to the last two points; line kind 0 may have added no leader
    // at all.
    if (data.lineKind != 0 && dimension.leaderPoints.Size() >= 2 &&
        (type == RkKRiCADDimension::kTypeRadius || type == RkKRiCADDimension::kTypeDiameter)) {
        dimension.FollowLeaderDirection(data);
    }
    // This settles the angle and the text placement, which AlignTextWithExtensionLines then adds
    // to and may override, so the two cannot change places.
    dimension.FinishLayout(markup, parameters, data, angle);
    if (data.lineKind == 2) {
        dimension.AlignTextWithExtensionLines(data, angle);
    }
    return 0;
}

}  // namespace

std::int32_t RkKRiCADDimensionLinearRadius::BuildLayout(const RkMarkupDimension& markup,
                                                        RkMarkupTessParam& parameters, double& angle) {
    DimensionLayoutData data;
    // The lists are read without orientation, so first and second keep the stored leader order.
    if (ReadRadiusLines(*this, markup, parameters, data, false) != 0) {
        return -1;
    }
    palvex::detail::SetDirectionAngles(data);
    if (data.radiusMode == 2) {
        if (data.useStoredTextPosition == 0) {
            // The first side shrinks to a stub next to the second line's end.
            const double h = std::min(0.1 * Point2Distance(data.secondPoints[0], data.firstPoints[0]), 10.0);
            // Every first point moves to the same place: with the second end at (50, 0), direction
            // (1, 0) and h = 5, all become (45, 0).
            MoveAll(data.firstPoints, Vector2Difference(data.SecondLast(), Vector2Scale(data.direction, h)));
            data.firstArrowKind = -1;
        } else if (data.arrowDirectionMode == 1 && data.lineKind == 0 &&
                   IsPointOnSegment2d(data.FirstLast(), data.SecondLast(), data.secondPoints[0])) {
            // Only the attachment end moves to the other line's; the first line keeps its arrow
            // and any further points.
            data.firstPoints[0] = data.secondPoints[0];
        }
    }
    // Taken after the collapse, so a first side shrunk to a stub puts the value in the middle of
    // that stub.
    Point2 v = Midpoint2(data.FirstLast(), data.SecondLast());
    if (std::fabs(data.textOffsetAlong) >= 1e-12) {
        const Point2 o = Vector2Scale(data.direction, data.textOffsetAlong);
        if (dimensionType == kTypeRadius) {
            const Point2& b = data.swapped != 0 ? data.FirstLast() : data.SecondLast();
            // For this type the offset counts from the second end. With that end at (50, 0),
            // direction (1, 0) and offset 8, options 0 and 1 give (42, 0) and option 2 gives (58,
            // 0). Another option leaves the value at the midpoint.
            const bool inward = markup.lineOption == 0 || markup.lineOption == 1;
            if (inward) {
                v = data.swapped != 0 ? Vector2Add(b, o) : Vector2Difference(b, o);
            } else if (markup.lineOption == 2) {
                v = data.swapped != 0 ? Vector2Difference(b, o) : Vector2Add(b, o);
            }
        } else {
            palvex::detail::MoveValueAlongLine(markup, data, v);
        }
    }
    // The value position is already fixed and keeps the unbent ends; the lines, arrows and the
    // points below use the bent ones.
    ApplyExtensionLineFunnel(markup.extentionLine, data);
    AddExtensionLinesAndArrows(data);
    data.endPoint = data.swapped != 0 ? data.FirstLast() : data.SecondLast();
    // The centre point serves as the leader's start for line kinds other than 0 and 1. Line option
    // 1 takes precedence over the radius mode here.
    if (markup.lineOption == 1) {
        data.centrePoint = Midpoint2(data.FirstLast(), data.secondPoints[0]);
    } else if (data.radiusMode == 0) {
        data.centrePoint = data.SecondLast();
    } else {
        data.centrePoint = Midpoint2(data.FirstLast(), data.SecondLast());
    }
    return FinishRadiusLayout(*this, markup, parameters, data, v, angle);
}

std::int32_t RkKRiCADDimensionLinearDiameter::BuildLayout(const RkMarkupDimension& markup,
                                                          RkMarkupTessParam& parameters, double& angle) {
    DimensionLayoutData data;
    if (ReadRadiusLines(*this, markup, parameters, data, true) != 0) {
        return -1;
    }
    // The reading step has already refused a null dimension line, so it can be dereferenced.
    const RkDimLine& line = *markup.dimensionLine.GetPointer();
    const bool hasFirstSymbol = !line.firstSymbol.IsNull();
    const bool hasSecondSymbol = !line.secondSymbol.IsNull();
    // An end without symbol shows no arc on its side.
    const auto dropArc = [this](std::uint32_t which) {
        // Only the arc points are cleared; the wire itself stays, and a side that has no wire is
        // passed over.
        RkgCountedPtr<RkKRiDimensionWire>& wire = which == 1 ? secondExtensionLine : firstExtensionLine;
        if (!wire.IsNull()) {
            wire.GetPointer()->arcPoints.Clear();
        }
    };
    if (!hasFirstSymbol) {
        dropArc(data.swapped != 0 ? 1 : 0);
    }
    if (!hasSecondSymbol) {
        dropArc(data.swapped != 0 ? 0 : 1);
    }
    palvex::detail::SetDirectionAngles(data);
    const bool oneSided = !hasFirstSymbol || !hasSecondSymbol;
    // Mode 2 collapses a side in any case, mode 1 only when a symbol is missing.
    if (data.radiusMode == 2 || (oneSided && data.radiusMode == 1)) {
        // Half the distance between the attachment ends, which mode 2 cuts to a tenth and limits
        // to 10: a distance of 80 gives h = 40 in mode 1 and h = 4 in mode 2.
        double h = Point2Distance(data.secondPoints[0], data.firstPoints[0]) / 2.0;
        if (data.radiusMode == 2) {
            h = std::min(0.1 * h, 10.0);
        }
        const bool swapped = data.swapped != 0;
        // A missing second symbol decides even when both are missing. With both present, which
        // happens only in mode 2, the other branch collapses the first symbol's side. Unswapped,
        // with the first end at (0, 0), direction (1, 0) and h = 4, all second points become (4,
        // 0).
        if (!hasSecondSymbol) {
            const Point2 p =
                Vector2Add(swapped ? data.SecondLast() : data.FirstLast(), Vector2Scale(data.direction, h));
            MoveAll(swapped ? data.firstPoints : data.secondPoints, p);
            (swapped ? data.firstArrowKind : data.secondArrowKind) = -1;
        } else {
            const Point2 p =
                Vector2Difference(swapped ? data.FirstLast() : data.SecondLast(), Vector2Scale(data.direction, h));
            MoveAll(swapped ? data.secondPoints : data.firstPoints, p);
            (swapped ? data.secondArrowKind : data.firstArrowKind) = -1;
        }
    }
    Point2 v = Midpoint2(data.FirstLast(), data.SecondLast());
    if (std::fabs(data.textOffsetAlong) >= 1e-12) {
        const Point2 o = Vector2Scale(data.direction, data.textOffsetAlong);
        const double s = data.swapped != 0 ? -1.0 : 1.0;
        // The types read the same offset with different signs. Unswapped, with the midpoint at
        // (20, 0), direction (1, 0), offset 5 and line option 0, a value of this type lands at
        // (15, 0) and one of type 11 at (25, 0).
        if (dimensionType == kTypeDiameter) {
            if (markup.lineOption == 2) {
                const Point2& b = data.swapped != 0 ? data.FirstLast() : data.SecondLast();
                v = Vector2Add(b, Vector2Scale(o, s));
            } else {
                v = Vector2Difference(v, Vector2Scale(o, s));
            }
        } else if (dimensionType == 11) {
            v = markup.lineOption == 1 ? Vector2Difference(v, o) : Vector2Add(v, Vector2Scale(o, s));
        } else {
            palvex::detail::MoveValueAlongLine(markup, data, v);
        }
    }
    ApplyExtensionLineFunnel(markup.extentionLine, data);
    AddExtensionLinesAndArrows(data);
    // Read again after the funnel, since the last points may have moved.
    data.endPoint = data.swapped != 0 ? data.FirstLast() : data.SecondLast();
    data.centrePoint = Midpoint2(data.FirstLast(), data.SecondLast());
    return FinishRadiusLayout(*this, markup, parameters, data, v, angle);
}
