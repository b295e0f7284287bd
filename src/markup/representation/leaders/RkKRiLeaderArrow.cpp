/*
 * Turns an arrow markup into a polyline with up to two terminators. BuildFromMarkup reads the
 * leaders and the two end symbols into firstArrow and secondArrow; GenerateGraphics later brings
 * the first leader's points into the plane of the main placement and draws them through the
 * graphic state. An arrow that was not set is skipped. The placement has to be there before
 * drawing, or nothing is drawn.
 */
#include "markup/representation/leaders/RkKRiLeaderArrow.h"

#include <cmath>

#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupSymbol.h"
#include "markup/representation/RkKGraphicState.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

constexpr std::uint32_t kArrowMarkupType = 1000629;
constexpr double kPi = 3.14159265358979323846;

// Changes an existing arrow object in place, so other holders of the same pointer see the new
// values. Only the low byte of kind counts: 259 gives 3, while 20 and -1 (low byte 255) give
// kNoShape.
void SetArrow(RkgCountedPtr<RkKRiArrow>& arrow, std::int32_t kind, double size, double angle) {
    if (arrow.IsNull()) {
        arrow = new RkKRiArrow();
    }
    const std::uint32_t low = static_cast<std::uint32_t>(kind) & 0xFFu;
    arrow->kind = low < 20 ? static_cast<std::uint8_t>(low) : RkKRiArrow::kNoShape;
    arrow->SetSize(size);
    arrow->SetAngle(angle);
}

// Degrees from +x to the direction, 0 to 360; coincident points (no
// direction) turn by 0.
double TurnAngle(const Point3& from, const Point3& to) {
    Point3 direction(to.x - from.x, to.y - from.y, to.z - from.z);
    const double length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (length > 0.0) {
        direction = Point3(direction.x / length, direction.y / length, direction.z / length);
    }
    double radians = 0.0;
    if (Vector3Angle(direction, Point3(1.0, 0.0, 0.0), radians) != 0) {
        return 0.0;
    }
    double degrees = radians * 180.0 / kPi;
    // The angle to +x carries no sign, so y picks the half turn: (0, -2, 0) is normalised to (0,
    // -1, 0), measures 90 and becomes 270.
    if (direction.y < 0.0) {
        degrees = 360.0 - degrees;
    }
    return degrees;
}

void DrawArrowAt(const RkKRiArrow& arrow, RkMarkupTessData& buffer, RkKGraphicState& state, const Point3& at,
                 double degrees, float size) {
    // Push and pop keep this arrow's shift and turn away from whatever is drawn next.
    state.PushMatrix();
    state.Translate(at.x, at.y, 0.0);
    state.RotateZ(degrees);
    (void)arrow.Draw(buffer, state, size);
    (void)state.PopMatrix();
}

}  // namespace

RkKRiLeaderArrow& RkKRiLeaderArrow::operator=(const RkKRiLeaderArrow& other) {
    if (&other == this) {
        return *this;
    }
    RkKRiLink::operator=(other);
    // The copy constructor is defaulted but this list is written by hand, so a new member has to
    // be added here as well.
    firstArrow = other.firstArrow;
    secondArrow = other.secondArrow;
    positionPoint = other.positionPoint;
    firstFlag = other.firstFlag;
    secondAtStart = other.secondAtStart;
    return *this;
}

RkKRiLeaderArrow::~RkKRiLeaderArrow() = default;

RKG_DEFINE_CLONE(RkKRiLeaderArrow, RkKRi)

void RkKRiLeaderArrow::SetPositionPoint(const Point3& point, std::uint8_t) { positionPoint = point; }

void RkKRiLeaderArrow::SetFirstArrow(std::int32_t kind, double size, double angle, std::uint8_t flag) {
    SetArrow(firstArrow, kind, size, angle);
    firstFlag = flag;
}

void RkKRiLeaderArrow::SetSecondArrow(std::int32_t kind, double size, double angle, std::uint8_t flag) {
    SetArrow(secondArrow, kind, size, angle);
    secondAtStart = flag;
}

std::int32_t RkKRiLeaderArrow::BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markupPointer,
                                               RkMarkupTessParam& parameters) {
    RkMarkup* markup = markupPointer.GetPointer();
    if (markup == nullptr) {
        return -1;
    }
    const RkMarkupArrow* arrow =
        markup->IsOfType(kArrowMarkupType) ? static_cast<const RkMarkupArrow*>(markup) : nullptr;
    (void)BuildLeadersFromMarkup(markupPointer, parameters);
    // The leaders are already built at this point, so a markup of another type raises with them in
    // place. The code below relies on the raise not returning, since it dereferences arrow.
    if (arrow == nullptr) {
        RaiseStrongAssert();
    }
    // A missing symbol leaves the arrow of that end as it was.
    if (const RkLeaderSymbol* first = arrow->GetFirstSymbol().GetPointer()) {
        SetFirstArrow(ConvertLeaderSymbolToArrowKind(static_cast<std::int32_t>(first->Kind())), first->Size(),
                      first->Angle(), arrow->GetFirstFlag());
    }
    if (const RkLeaderSymbol* second = arrow->GetSecondSymbol().GetPointer()) {
        SetSecondArrow(ConvertLeaderSymbolToArrowKind(static_cast<std::int32_t>(second->Kind())), second->Size(),
                       second->Angle(), arrow->GetSecondFlag());
    }
    return 0;
}

void RkKRiLeaderArrow::GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters,
                                        RkKGraphicState& state) {
    const RkKRiPlacement* placement = GetMainPlacement().GetPointer();
    if (placement == nullptr) {
        return;
    }
    RkMatrix own;
    placement->GetMatrix(own, RkMarkupTessParam());
    RkMatrix withEntry;
    placement->GetMatrix(withEntry, parameters);
    RkMatrix ownInverse(own);
    (void)ownInverse.Invert();
    // What the parameters add to the placement's own matrix. It has to be computed before the
    // translations below are overwritten, because both matrices still need their original ones
    // here.
    const RkMatrix added = withEntry * ownInverse;
    own.SetTranslation(positionPoint.x, positionPoint.y, positionPoint.z);
    const Point3 placed = added * positionPoint;
    // The drawing frame starts at the position point, carried through the added part, instead of
    // at the placement's origin.
    withEntry.SetTranslation(placed.x, placed.y, placed.z);

    const double s = parameters.UseTextScale != 0 ? parameters.TextScale : 1.0;
    state.PushMatrix();
    state.MultMatrix(withEntry);
    state.RotateZ(placement->Angle);
    state.Scale(s, s, s);
    ApplyColor(buffer, parameters, state, 0);

    RkgArray<Point3> points;
    RkgCountedPtr<RkKRiArrow> listArrow;
    (void)LinkPart().GetLeaderPoints(0, points, listArrow);
    const std::uint32_t n = points.size;
    RkMatrix inverse(own);
    (void)inverse.Invert();
    if (n > 0) {
        // Copied before the first point is zeroed, as the other points are taken relative to it.
        // Points (5, 5, 0) and (8, 5, 0) become the origin and the offset (3, 0, 0), which the
        // inverse then turns into plane coordinates.
        const Point3 origin = points.data[0];
        points.data[0] = Point3(0.0, 0.0, 0.0);
        for (std::uint32_t i = 1; i < n; ++i) {
            const Point3 relative(points.data[i].x - origin.x, points.data[i].y - origin.y,
                                  points.data[i].z - origin.z);
            Matrix4TransformPoint(inverse, relative, points.data[i], false);
        }
    }
    // The scale enters twice, with rounding to float after each product: ArrowSize 3 and s = 2
    // give 12.
    const float arrowSize =
        static_cast<float>(static_cast<float>(parameters.ArrowSize * static_cast<float>(s)) * s);
    // With fewer than two points there is no direction: the first arrow is drawn unturned at the
    // frame's origin, and neither the second arrow nor a line is drawn.
    if (n < 2) {
        if (!firstArrow.IsNull()) {
            (void)firstArrow->Draw(buffer, state, arrowSize);
        }
    } else {
        const double angleA = TurnAngle(points.data[0], points.data[1]);
        if (!firstArrow.IsNull()) {
            DrawArrowAt(*firstArrow, buffer, state, points.data[0], angleA, arrowSize);
        }
        // At the far end the angle runs from the last point back to the one before it. For (0, 0)
        // to (10, 0) the first arrow turns by 0 and the second by 180.
        const double angleB = secondAtStart != 0 ? angleA : TurnAngle(points.data[n - 1], points.data[n - 2]);
        if (!secondArrow.IsNull()) {
            DrawArrowAt(*secondArrow, buffer, state, secondAtStart != 0 ? points.data[0] : points.data[n - 1], angleB,
                        arrowSize);
        }
        buffer.BeginPolyLine();
        for (std::uint32_t i = 0; i < n; ++i) {
            const double* p = state.TransformPoint(points.data[i].x, points.data[i].y, 0.0);
            buffer.AddPolyLinePoint(Point3(p[0], p[1], p[2]));
        }
        buffer.EndPolyLine();
    }
    (void)state.PopMatrix();
}
