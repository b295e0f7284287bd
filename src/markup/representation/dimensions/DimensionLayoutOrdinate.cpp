// The two layouts without the straight value placement: the foreshortened
// (jogged) dimension line, and the ordinate dimension whose single
// extension line runs to the value.

#include <cmath>

#include "markup/dimension/RkDimensionParts.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/representation/dimensions/DimensionLayoutData.h"
#include "markup/representation/dimensions/DimensionLayoutSupport.h"
#include "markup/representation/dimensions/RkKRiCADDimensionVariants.h"
#include "rkgeom/core/RkgVectorHelpers.h"

using palvex::detail::kDimensionPi;
using palvex::detail::Midpoint2;

namespace {

// Builds two layouts that choose their text angle themselves and clear useTextAngleMode, so that
// FinishLayout leaves that angle alone. Both first fill a stack record through the shared reading
// steps, orienting the lists before the dimension line is read. One then constructs a four-point
// zigzag between the two lines; the other lengthens the first list to the text position and draws
// only that list. Neither calls PlaceValueLeader, so each sets the text anchor on its own.
Point2 UnitVector(Point2 v) {
    (void)Vector2Normalize(v);
    return v;
}

}  // namespace

std::int32_t RkKRiCADDimensionForeshortened::BuildLayout(const RkMarkupDimension& markup,
                                                         RkMarkupTessParam& parameters, double& angle) {
    DimensionLayoutData data;
    if (ReadExtensionLinePoints(markup, parameters, data) != 0) {
        return -1;
    }
    // Types 5 to 8 keep the stored order of their lists, so swapped stays 0 for them.
    const bool radiusType = dimensionType >= 5 && dimensionType <= 8;
    if (dimensionType != kTypeAngle && !radiusType && data.firstPoints.size >= 2 && data.secondPoints.size >= 2) {
        OrientExtensionLines(data);
    }
    if (markup.dimensionLine.IsNull() || ReadDimensionLine(markup, parameters, data) != 0) {
        return -1;
    }
    const RkDimLineForeshortening* const jog = markup.dimensionLine.GetPointer()->foreshortening.get();
    // The counts are tested here because the construction below reads the first list's first point
    // and the second list's last point.
    if (jog == nullptr || std::fabs(jog->value) < 1e-12 || data.firstCount <= 0 || data.secondCount <= 0) {
        return -1;
    }
    // A split ratio of -1 would divide the line by zero.
    const double parts = static_cast<double>(jog->floatValue) + 1.0;
    if (std::fabs(parts) < 1e-12) {
        return -1;
    }
    const bool textAtStart = jog->firstFlag != 0;
    const Point2 p = data.firstPoints[0];
    const Point2 q = data.SecondLast();
    const Point2 d = UnitVector(Vector2Difference(q, p));
    const Point2 n(-d.y, d.x);
    // The zigzag starts 5 units to the left of the attachment point, seen along the direction from
    // p to q.
    const Point2 r = Vector2Add(p, Vector2Scale(n, 5.0));
    const double length = Point2Distance(r, q);
    // The ratio splits the length into a at the q end and b at the r end: length 12 and ratio 2
    // give a = 4 and b = 8.
    const double a = length / parts;
    const double b = length - a;
    const Point2 e = UnitVector(Vector2Difference(q, r));
    // The leg at r either aims straight at q or runs parallel to the leg at q, depending on the
    // second flag.
    const Point2 g = jog->secondFlag != 0 ? e : d;
    Point2 s = Vector2Add(r, Vector2Scale(g, b));
    Point2 t = Vector2Difference(q, Vector2Scale(d, a));
    const double h = Point2Distance(s, t) / 2.0;
    const Point2 value = textAtStart ? Midpoint2(s, r) : Midpoint2(t, q);
    // The value sits in the middle of the chosen leg as it was before the slant correction below
    // moves s and t.
    SetAnchor2d(data.useStoredTextPosition != 0 ? data.storedTextPosition : value);
    // A jog of 180 degrees (or a multiple) has no slant to shape the zigzag.
    const double slant = std::tan(jog->value * kDimensionPi / 180.0);
    // Written as a negated comparison so that a NaN slant is refused too.
    if (!(std::fabs(slant) >= 1e-12)) {
        return -1;
    }
    // Half the gap divided by the slant gives the shift: h = 2 at 45 degrees gives k = 2. For a
    // positive slant both legs grow by k, which tilts the piece between them.
    const double k = h / slant;
    t = Vector2Difference(t, Vector2Scale(d, k));
    s = Vector2Add(s, Vector2Scale(g, k));
    angle = Vector2AngleDegrees(textAtStart ? g : d);
    data.useTextAngleMode = 0;
    AddLinePoint(r, data.firstArrowKind, 0);
    // The two inner corners carry no arrow (-1); only the outer ends take the symbols of the
    // dimension line.
    AddLinePoint(s, -1, 0);
    AddLinePoint(t, -1, 0);
    AddLinePoint(q, data.secondArrowKind, 1);
    return FinishLayout(markup, parameters, data, angle);
}

std::int32_t RkKRiCADDimensionOrdinate::BuildLayout(const RkMarkupDimension& markup, RkMarkupTessParam& parameters,
                                                    double& angle) {
    DimensionLayoutData data;
    if (ReadExtensionLinePoints(markup, parameters, data) != 0) {
        return -1;
    }
    if (data.firstPoints.size >= 2 && data.secondPoints.size >= 2) {
        OrientExtensionLines(data);
    }
    // Only the first list must hold points, since the second is never drawn here.
    if (markup.dimensionLine.IsNull() || ReadDimensionLine(markup, parameters, data) != 0 || data.firstCount <= 0) {
        return -1;
    }
    Point2 textPosition;
    if (palvex::detail::PositionPoint2d(markup.GetPosition(), textPosition)) {
        // The text position becomes the last point of the list, so the extension line ends there
        // and the last segment gives the text direction. The count must grow with the list because
        // FirstLast goes by the count.
        data.firstPoints.Append(textPosition);
        ++data.firstCount;
        SetAnchor2d(data.useStoredTextPosition != 0 ? data.storedTextPosition : textPosition);
    }
    for (std::int32_t k = 0; k < data.firstCount; ++k) {
        AddExtensionLinePoint(data.firstPoints[k], 0);
    }
    const auto& leaders = markup.Leaders();
    for (std::uint32_t i = 0; i < leaders.size; ++i) {
        const RkMarkupLeader* const leader = leaders.data[i].GetPointer();
        if (leader == nullptr || leader->Positions().size == 0) {
            continue;
        }
        // Leaders are read from their last position backwards, so the last stored position is the
        // attachment end.
        RkMarkupPosition* const last = leader->Positions().data[leader->Positions().size - 1].GetPointer();
        Point3 attach;
        if (last != nullptr && last->GetPoint3d(attach) == 0) {
            SetExtensionLineAttachPoint(attach, 0);
        }
        // The first leader that has positions decides, even when its last one yields no 3D point.
        break;
    }
    // A list of one point has no last segment: the text then stays level.
    double t = 0.0;
    if (data.firstCount >= 2) {
        t = Vector2AngleDegrees(UnitVector(Vector2Difference(data.FirstLast(), data.firstPoints[data.firstCount - 2])));
    }
    data.useTextAngleMode = 0;
    // Directions pointing down and to the left are turned by half a circle to stay readable: 225
    // degrees becomes 45 with side 2, while 135 stays as it is with side 0.
    if (t > 180.0 && t <= 270.0) {
        data.textSide = 2;
        t -= 180.0;
    } else {
        data.textSide = 0;
    }
    angle = t;
    return FinishLayout(markup, parameters, data, angle);
}
