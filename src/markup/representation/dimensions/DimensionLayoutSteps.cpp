// The layout steps that every dimension variant shares: reading the
// extension-line points and the dimension line into the layout record,
// orienting the two lists, the funnel, the extension lines with the line's
// end arrows, the text angle, the value leader and the final settings.

#include <cmath>
#include <cstdint>

#include "base/RkGraphics.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/representation/RkKRiLink.h"
#include "markup/representation/SessionLineStyles.h"
#include "markup/representation/dimensions/DimensionLayoutData.h"
#include "markup/representation/dimensions/DimensionLayoutSupport.h"
#include "markup/representation/dimensions/MarkupGeometry.h"
#include "markup/representation/dimensions/RkKRiCADDimension.h"
#include "rkgeom/core/RkgVectorHelpers.h"

using palvex::detail::DimensionExtraFactor;
using palvex::detail::kDimensionPi;
using palvex::detail::Midpoint2;
using palvex::detail::PositionPoint2d;
using palvex::detail::UsableDimensionScale;

namespace {

// Carries out the steps from which the dimension layouts are put together, passing one record from
// step to step. Reading fills the lists and the settings, and orientation may exchange the lists;
// the swapped flag then tells the later steps which stored side each list holds. The funnel
// adjusts the list ends before the lines are added, and the leader step relies on the line points
// added there. The final step copies angles, offsets and colours from the record into the
// representation, so changes to the record after it have no effect on those.
constexpr double kDegree = kDimensionPi / 180.0;

// Goes through the record's colour type so that line style colours get the same clamping and byte
// order as symbol colours.
std::uint32_t PackedLineStyleColor(std::uint16_t style) {
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    GetLineStyleColor(style, rgb);
    DimensionLayoutColor color;
    color.red = rgb[0];
    color.green = rgb[1];
    color.blue = rgb[2];
    return color.Packed();
}

// The symbol must not be null; the callers test it first. The leader symbol is read with a null
// shape, because only the two end symbols keep size and angle.
void ReadSymbol(const RkgCountedPtr<RkDimLineSymbol>& symbol, std::int32_t& kind, DimensionLayoutColor& color,
                double* shape) {
    kind = ConvertDimensionSymbolToArrowKind(symbol);
    // Only a symbol with a colour index colours its arrow; without one the
    // arrow keeps the dimension's colour.
    if (symbol->colorIndex != -1) {
        float rgb[3] = {1.0f, 1.0f, 1.0f};
        palvex::detail::DimLineSymbolColor(*symbol, rgb);
        color.red = rgb[0];
        color.green = rgb[1];
        color.blue = rgb[2];
        color.given = 1;
    }
    if (shape != nullptr) {
        shape[0] = symbol->symbolSize;
        shape[1] = symbol->symbolAngle;
    }
}

template <class T>
void Exchange(T& a, T& b) {
    T held = a;
    a = b;
    b = held;
}

// The counts travel with the lists, otherwise FirstLast and SecondLast would read by the wrong
// count. The direction is not updated, so an exchange belongs before ReadDimensionLine computes
// it.
void ExchangeLists(DimensionLayoutData& data) {
    RkgArray<Point2> held;
    held = data.firstPoints;
    data.firstPoints = data.secondPoints;
    data.secondPoints = held;
    Exchange(data.firstCount, data.secondCount);
}

// Reads the 2D points of a leader's positions, last position first.
template <class Visit>
void VisitLeaderPoints(const RkMarkupLeader& leader, Visit visit) {
    const auto& positions = leader.Positions();
    // Testing before the decrement lets the unsigned index stop at 0: three positions are visited
    // as 2, 1, 0, and an empty list not at all.
    for (std::uint32_t k = positions.size; k-- > 0;) {
        Point2 p;
        // A position without a 2D point is skipped, so a list can be shorter than the leader's
        // positions.
        if (PositionPoint2d(positions.data[k].GetPointer(), p)) {
            visit(p);
        }
    }
}

}  // namespace

namespace palvex::detail {

// Only the first leader can colour the representation. If it is missing, has no data record or has
// no line style index, the own colour is left as it was.
void TakeFirstLeaderColor(RkKRiMarkup& representation, const RkMarkup& markup) {
    if (markup.Leaders().size == 0) {
        return;
    }
    const RkMarkupLeader* const leader = markup.Leaders().data[0].GetPointer();
    if (leader == nullptr) {
        return;
    }
    const RkSpecificBaseData* const record = leader->GetSpecificBaseData();
    if (record == nullptr || record->GetLineStyleIndex() >= RkGraphics::kNoIndex) {
        return;
    }
    std::uint32_t packed = 0;
    // The call also delivers these attributes, but only the packed colour is used.
    std::uint32_t hidden = 0;
    std::uint32_t layer = 0;
    RkString text;
    GetGraphicsAttributes(record, packed, hidden, text, layer);
    representation.SetOwnColor(packed);
}

}  // namespace palvex::detail

std::int32_t RkKRiCADDimension::ReadExtensionLinePoints(const RkMarkupDimension& markup,
                                                        const RkMarkupTessParam& parameters,
                                                        DimensionLayoutData& data) {
    Point2 textPosition;
    // Without a 2D text position or without leaders there is nothing to lay out, and the
    // representation is left untouched.
    if (!PositionPoint2d(markup.GetPosition(), textPosition) || markup.Leaders().size == 0) {
        return -1;
    }
    palvex::detail::TakeFirstLeaderColor(*this, markup);
    bool found = false;
    const auto& leaders = markup.Leaders();
    for (std::uint32_t i = 0; i < leaders.size; ++i) {
        const RkMarkupLeader* const leader = leaders.data[i].GetPointer();
        RkMarkupPosition* const first = palvex::detail::First2dPosition(leader);
        if (first == nullptr) {
            continue;
        }
        // A leader beyond the second also counts as found. The reading can therefore succeed with
        // one or both lists empty, which is why the layouts test the counts afterwards.
        found = true;
        // The placement is computed from the first leader only; if that one has no 2D position,
        // this loop computes none.
        if (i == 0) {
            (void)ComputeMarkupPlacement(*this, markup, first, parameters, nullptr);
        }
        if (i > 1) {
            continue;
        }
        // The list follows the stored index, so an unusable first leader leaves the first list
        // empty instead of moving the second leader into it.
        RkgArray<Point2>& list = i == 0 ? data.firstPoints : data.secondPoints;
        VisitLeaderPoints(*leader, [&list](const Point2& p) { list.Append(p); });
        // A leader chained to this one supplies the arc points of the same side.
        const RkMarkupLeader* const attached = leader->GetNextLeader().GetPointer();
        if (palvex::detail::First2dPosition(attached) != nullptr) {
            VisitLeaderPoints(*attached, [this, i](const Point2& p) { AddExtensionArcPoint(p, i); });
        }
    }
    if (!found) {
        return -1;
    }
    data.firstCount = static_cast<std::int32_t>(data.firstPoints.size);
    data.secondCount = static_cast<std::int32_t>(data.secondPoints.size);
    if (!GetMainPlacement().IsNull()) {
        data.storedTextPosition = textPosition;
    }
    return 0;
}

// Needs two points in the first list and one in the second; the layouts ask for two in both. The
// first test may exchange the lists, and the second checks the result and may exchange them once
// more.
std::int32_t RkKRiCADDimension::OrientExtensionLines(DimensionLayoutData& data) {
    if (PolylineEndsTurnClockwise(data.firstPoints, data.secondPoints)) {
        ExchangeLists(data);
        data.swapped = 1;
    }
    const Point2 u = Vector2Difference(data.firstPoints[1], data.firstPoints[0]);
    const Point2 w = Vector2Difference(data.FirstLast(), data.SecondLast());
    // The cross product compares the first line's direction with the way from the second end to
    // the first. Lines from (0, 0) to (0, 10) and from (20, 0) to (20, 10) give 200 and stay; in
    // the opposite order they give -200 and are exchanged.
    if (u.x * w.y - u.y * w.x < 0.0) {
        ExchangeLists(data);
        // Toggled rather than set, because a second exchange restores the stored order.
        data.swapped = data.swapped != 0 ? 0 : 1;
    }
    return 0;
}

// Must run after the points are read and oriented: the exchange of the symbols, the direction and
// the text side all depend on the lists' final order.
std::int32_t RkKRiCADDimension::ReadDimensionLine(const RkMarkupDimension& markup,
                                                  const RkMarkupTessParam& parameters, DimensionLayoutData& data) {
    const RkDimLine* const line = markup.dimensionLine.GetPointer();
    if (line == nullptr) {
        return -1;
    }
    data.lineStyleIndex = line->lineStyle;
    data.arrowDirectionMode = line->lineOption;
    data.lineAngle = line->lineAngle;
    data.lineKind = line->lineMode;
    data.radiusMode = line->lineCountValue;
    // 65535 stands for no line style and leaves the dimension colour alone.
    if (data.lineStyleIndex != 65535) {
        SetDimensionColor(PackedLineStyleColor(data.lineStyleIndex));
    }
    // A negative angle is brought up by one turn, -30 becoming 330, while it is still in degrees.
    if (data.lineAngle < 0.0) {
        data.lineAngle += 360.0;
    }
    if (!line->firstSymbol.IsNull()) {
        ReadSymbol(line->firstSymbol, data.firstArrowKind, data.firstSymbolColor, data.firstSymbolShape);
    }
    if (!line->secondSymbol.IsNull()) {
        ReadSymbol(line->secondSymbol, data.secondArrowKind, data.secondSymbolColor, data.secondSymbolShape);
    }
    if (!line->thirdSymbol.IsNull()) {
        ReadSymbol(line->thirdSymbol, data.leaderArrowKind, data.leaderSymbolColor, nullptr);
    }
    // The symbols are stored in the original order, so they follow the lists when these were
    // exchanged. Kind, colour and both shape values have to move together.
    if (data.swapped != 0) {
        Exchange(data.firstArrowKind, data.secondArrowKind);
        Exchange(data.firstSymbolColor, data.secondSymbolColor);
        Exchange(data.firstSymbolShape[0], data.secondSymbolShape[0]);
        Exchange(data.firstSymbolShape[1], data.secondSymbolShape[1]);
    }
    double along = 0.0;
    double across = 0.0;
    data.textAngleMode = markup.GetPlacement(along, across);
    data.textOffsetAlong = along;
    // Only the offset across the line is scaled; the one along it stays in plane units.
    data.textOffsetAcross = across * DimensionExtraFactor(parameters);
    data.leaderLength = 0.0;
    data.textSide = 1;
    std::uint32_t code = 0;
    double angle = 0.0;
    double length = 0.0;
    // Line kinds 1 and 3 may bring a direction of their own for the leader. The other kinds, and
    // these two when none is stored, take the line's angle with code 6, which makes the text
    // follow the dimension line.
    if ((data.lineKind == 1 || data.lineKind == 3) && line->GetSecondDirection(code, angle, length)) {
        data.leaderAngleCode = code;
        data.leaderAngle = angle < 0.0 ? angle + 360.0 : angle;
        data.leaderLength = length;
        data.textSide = 0;
    } else {
        data.leaderAngle = data.lineAngle;
        data.leaderAngleCode = 6;
        if (data.lineKind == 0 && markup.lineOption == 2) {
            data.textSide = 0;
        }
    }
    // Converted only now, because the branch above adds 360 and copies the line angle in degrees.
    data.leaderAngle *= kDegree;
    data.lineAngle *= kDegree;
    // This overrides the kind read from the third symbol, so a leader of line kind 1 has no arrow.
    if (data.lineKind == 1) {
        data.leaderArrowKind = -1;
    }
    // With an empty list there is no line between two ends, and the direction keeps its default.
    if (data.firstCount > 0 && data.secondCount > 0) {
        data.direction = Vector2Difference(data.SecondLast(), data.FirstLast());
        (void)Vector2Normalize(data.direction);
    }
    data.useStoredTextPosition = markup.GetFlagBit1() ? 0 : 1;
    // Here the side follows from where the stored text lies. Not clockwise of the first line gives
    // 2, clockwise of the second gives 0, and a text that meets neither test keeps 1.
    if (data.lineKind == 0 && markup.lineOption == 0 && data.useStoredTextPosition != 0 &&
        data.firstPoints.size > 1) {
        if (!IsClockwise2d(data.firstPoints[0], data.firstPoints[1], data.storedTextPosition)) {
            data.textSide = 2;
        } else if (data.secondPoints.size >= 2 &&
                   IsClockwise2d(data.secondPoints[0], data.secondPoints[1], data.storedTextPosition)) {
            data.textSide = 0;
        }
    }
    return 0;
}

// Both counts must be positive, since the arrows sit on the last points. The loops go by the
// counts because the funnel may have changed them.
std::int32_t RkKRiCADDimension::AddExtensionLinesAndArrows(DimensionLayoutData& data) {
    for (std::int32_t k = 0; k < data.firstCount; ++k) {
        AddExtensionLinePoint(data.firstPoints[k], 0);
    }
    for (std::int32_t k = 0; k < data.secondCount; ++k) {
        AddExtensionLinePoint(data.secondPoints[k], 1);
    }
    AddLinePoint(data.FirstLast(), data.firstArrowKind, 0);
    AddLinePoint(data.SecondLast(), data.secondArrowKind, 1);
    SetArrowShape(data.firstSymbolShape[0], data.firstSymbolShape[1], 0);
    SetArrowShape(data.secondSymbolShape[0], data.secondSymbolShape[1], 1);
    return 0;
}

std::int32_t RkKRiCADDimension::ApplyExtensionLineFunnel(const RkgCountedPtr<RkDimExtentionLine>& part,
                                                         DimensionLayoutData& data) {
    const RkDimFunnel* const funnel = part.IsNull() ? nullptr : part.GetPointer()->funnel.Get();
    if (funnel == nullptr) {
        return 0;
    }
    const std::uint16_t side = funnel->funnelMode;
    // Unswapped, mode 0 bends only the first line, mode 1 only the second, and another mode both.
    // After an exchange modes 0 and 1 change roles, so the same stored line is bent.
    const bool changeFirst = data.swapped == 0 ? side != 1 : side != 0;
    const bool changeSecond = data.swapped == 0 ? side != 0 : side != 1;
    const bool reverse = funnel->funnelFlag != 0;
    if (changeFirst) {
        // The returned count decides from here on which point FirstLast returns, and so where the
        // arrow goes.
        data.firstCount = static_cast<std::int32_t>(BendPolylineEnd(
            data.direction, reverse, funnel->firstValue, funnel->secondValue, funnel->thirdValue, data.firstPoints));
    }
    if (changeSecond) {
        // Each line is bent relative to the direction towards the other one, so the second needs
        // the reversed vector.
        const Point2 opposite = Vector2Scale(data.direction, -1.0);
        data.secondCount = static_cast<std::int32_t>(BendPolylineEnd(
            opposite, reverse, funnel->firstValue, funnel->secondValue, funnel->thirdValue, data.secondPoints));
    }
    return 0;
}

std::int32_t RkKRiCADDimension::ComputeTextAngle(const RkMarkupTessParam& parameters, DimensionLayoutData& data) {
    const double reference = parameters.ReferenceAngle * kDegree;
    // Line kind 2 has no leader direction of its own, so its leader angle is the line angle.
    if (data.lineKind == 2) {
        data.textAngle = data.leaderAngle;
    } else {
        switch (data.leaderAngleCode) {
            case 0: data.textAngle = -reference; break;
            case 1: data.textAngle = kDimensionPi / 2.0 - reference; break;
            case 3: data.textAngle = 0.0; break;
            case 4: data.textAngle = kDimensionPi / 2.0; break;
            case 6: data.textAngle = data.directionAngle; break;
            case 7: data.textAngle = data.directionAngle + kDimensionPi / 2.0; break;
            case 8: data.textAngle = data.directionAngle + data.leaderAngle; break;
            // A code not listed leaves the record's text angle unchanged, which is 0 unless an
            // earlier step set it.
            default: break;
        }
    }
    // The representation keeps the angle as chosen; only the record's copy is turned below.
    textAngle = static_cast<float>(data.textAngle);
    hasTextAngle = 1;
    // Text that would stand upside down is turned by half a circle and moved to side 2: 120
    // degrees becomes 300. The other branch sets side 0, so the side from ReadDimensionLine is
    // replaced either way.
    if (data.textAngle > kDimensionPi / 2.0 && data.textAngle <= 3.0 * kDimensionPi / 2.0) {
        data.textSide = 2;
        data.textAngle += kDimensionPi;
    } else {
        data.textSide = 0;
    }
    return 0;
}

// Line kind 0 reads the first two line points, so AddExtensionLinesAndArrows must have run before.
std::int32_t RkKRiCADDimension::PlaceValueLeader(const RkMarkupDimension& /*markup*/,
                                                 const RkMarkupTessParam& parameters, DimensionLayoutData& data,
                                                 const Point2& valuePosition) {
    // The direction is reversed when the lists were exchanged; the negative factor makes the
    // leader run the stored way all the same.
    const double k = DimensionExtraFactor(parameters) * (data.swapped != 0 ? -1.0 : 1.0);
    // The default shrinks as the scale grows: a scale of 2 gives a length of 5.
    const double defaultLength = 10.0 / UsableDimensionScale(parameters);
    const double length = std::fabs(data.leaderLength) < 1e-12 ? defaultLength : data.leaderLength;
    Point2 p = valuePosition;
    if (data.lineKind == 0) {
        // The direction is turned to a readable one and kept within one turn: 120 degrees becomes
        // 300, and 200 becomes 380 and then 20.
        if (data.directionAngle > kDimensionPi / 2.0 && data.directionAngle <= 3.0 * kDimensionPi / 2.0) {
            data.directionAngle += kDimensionPi;
            if (data.directionAngle > 2.0 * kDimensionPi) {
                data.directionAngle -= 2.0 * kDimensionPi;
            }
        }
        const Point2 m = Midpoint2(data.FirstLast(), data.SecondLast());
        // A value that lies within the dimension line needs no leader; otherwise one runs from the
        // line's middle to the value, without arrows.
        if (!AreSegmentsNested(linePoints[0], linePoints[1], m, p)) {
            AddLeaderPoint(m, -1);
            AddLeaderPoint(p, -1);
        }
        data.textAngle = data.directionAngle;
    } else {
        Point2 along = data.direction;
        if (data.lineKind != 1) {
            const double c = std::cos(data.lineAngle);
            const double s = std::sin(data.lineAngle);
            // The direction is rotated by the line angle: (1, 0) turned by 90 degrees gives (0,
            // 1). Line kind 1 skips this and continues straight along the dimension line.
            along = Point2(data.direction.x * c - data.direction.y * s, data.direction.x * s + data.direction.y * c);
        }
        AddLeaderPoint(p, data.leaderArrowKind);
        // From here p is the leader's far end, which also becomes the text anchor unless the
        // stored position is used.
        p = Vector2Add(p, Vector2Scale(along, length * k));
        AddLeaderPoint(p, -1);
    }
    SetAnchor2d(data.useStoredTextPosition != 0 ? data.storedTextPosition : p);
    return 0;
}

// Needs at least two leader points, since the index arithmetic is unsigned and would wrap; the
// radius layout tests this before calling.
std::int32_t RkKRiCADDimension::FollowLeaderDirection(DimensionLayoutData& data) {
    const std::uint32_t n = leaderPoints.Size();
    const Point2& last = leaderPoints[n - 1];
    const Point2& before = leaderPoints[n - 2];
    double a = 0.0;
    if (!DirectionAngleToXAxis(Point3(last.x, last.y, 0.0), Point3(before.x, before.y, 0.0), a)) {
        return 0;
    }
    // With an offset of zero or more and an angle below 90 degrees, the text changes between sides
    // 0 and 2 and its offset changes sign, 5 becoming -5. Side 1 stays as it is.
    if (data.textOffsetAlong > -1e-12 && a < kDimensionPi / 2.0) {
        if (data.textSide == 0) {
            data.textSide = 2;
        } else if (data.textSide == 2) {
            data.textSide = 0;
        }
        data.textOffsetAlong = -data.textOffsetAlong;
    } else if (data.textOffsetAlong < -1e-12) {
        data.textSide = 2;
    }
    return 0;
}

std::int32_t RkKRiCADDimension::FinishLayout(const RkMarkupDimension& markup, const RkMarkupTessParam& parameters,
                                             DimensionLayoutData& data, double& angle) {
    if (!markup.extentionLine.IsNull()) {
        ApplyExtensionLineSettings(markup.extentionLine, data.arrowDirectionMode, parameters, data.swapped);
    } else {
        // Without stored extension-line settings the lines keep their
        // points; the arrows still turn by the direction code.
        const std::uint16_t code = data.arrowDirectionMode;
        // Code 2 reverses both arrows, 3 only the second, 4 only the first; another code reverses
        // neither.
        SetArrowReversed(code == 2 || code == 4 ? 1 : 0, 0);
        SetArrowReversed(code == 2 || code == 3 ? 1 : 0, 1);
    }
    // The symbols' colours reach the arrows now that every arrow exists.
    if (data.firstSymbolColor.given != 0) {
        SetArrowColor(data.firstSymbolColor.Packed(), 0);
    }
    if (data.secondSymbolColor.given != 0) {
        SetArrowColor(data.secondSymbolColor.Packed(), 1);
    }
    if (data.leaderSymbolColor.given != 0) {
        SetArrowColor(data.leaderSymbolColor.Packed(), 2);
    }
    // Layouts that have set the angle themselves clear this flag, and their angle passes through
    // unchanged.
    if (data.useTextAngleMode != 0) {
        const double r = parameters.ReferenceAngle;
        // The record holds radians while the result is in degrees.
        const double t = data.textAngle / kDegree;
        switch (data.textAngleMode) {
            case 0: angle = -r; break;
            case 1: angle = 90.0 - r; break;
            // Modes 2 and 5 build on the angle the caller passed in, so it must hold a meaningful
            // value on entry.
            case 2: angle = angle - r; break;
            case 3: angle = 0.0; break;
            case 4: angle = 90.0; break;
            case 5: break;
            case 6: angle = t; break;
            case 7: angle = t + 90.0; break;
            default: angle = data.lineKind == 0 ? angle + t : t; break;
        }
        // Upside-down text is turned by half a circle, 120 becoming 300. The sum is not reduced,
        // so 270 becomes 450.
        if (angle > 90.0 && angle <= 270.0) {
            angle += 180.0;
        }
    }
    SetTextOffsets(static_cast<float>(data.textOffsetAcross), static_cast<float>(data.textOffsetAlong));
    textPlacement = data.textSide;
    const auto justification = static_cast<std::int32_t>(markup.frameAttachCode);
    // With a stored text position, attach codes 20, 21 and 22 override the computed side; other
    // codes leave it in place.
    if (data.useStoredTextPosition != 0 && justification != -1) {
        switch (justification) {
            case 20: textPlacement = 0; break;
            case 21: textPlacement = 1; break;
            case 22: textPlacement = 2; break;
            default: break;
        }
    }
    arrowPlacement = markup.lineOption;
    arrowDirectionMode = data.arrowDirectionMode;
    lineKind = data.lineKind;
    return 0;
}

// Runs after FinishLayout, because it adds to the finished angle and may replace the text
// placement set there.
std::int32_t RkKRiCADDimension::AlignTextWithExtensionLines(DimensionLayoutData& data, double& angle) {
    Point2 p;
    Point2 q;
    const Point2& first = data.firstPoints[0];
    const Point2& second = data.secondPoints[0];
    // The first points can coincide, for example after the radius layout has moved one onto the
    // other. The ends of the dimension line then give the direction.
    if (!Point2Equal(first, second)) {
        // The point with the smaller y comes first, so the angle does not depend on the order of
        // the lists unless both have the same height.
        p = first.y < second.y ? first : second;
        q = first.y < second.y ? second : first;
    } else {
        const Point2& a = linePoints[0];
        const Point2& b = linePoints[1];
        p = a.y < b.y ? a : b;
        q = a.y < b.y ? b : a;
    }
    double a = 0.0;
    if (DirectionAngleToXAxis(Point3(p.x, p.y, 0.0), Point3(q.x, q.y, 0.0), a)) {
        // The measured angle is in radians and is added in degrees: 0 plus 120 gives 120, which is
        // turned to 300 with the text on side 2.
        angle += a / kDegree;
        if (angle > 90.0 && angle <= 270.0) {
            textPlacement = 2;
            angle += 180.0;
        }
    }
    return 0;
}
