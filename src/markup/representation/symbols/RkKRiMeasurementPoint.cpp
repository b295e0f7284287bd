/*
 * Draws a diamond with strokes above it that depend on a number read from the markup's text.
 * BuildFromMarkup stores that number and computes a placement; when ComputeMarkupPlacement answers
 * non-zero, it takes the position's 3D point instead. GenerateGraphics then works in one of two
 * modes: in the markup plane at the anchor when a placement exists, or in face view mode around
 * the 3D point. Both modes share the same shape code and differ in matrix, origin and size.
 */
#include "markup/representation/symbols/RkKRiMeasurementPoint.h"

#include "base/RkTypeIds.h"
#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/MarkupNumberText.h"
#include "markup/kinds/RkMarkupLocator.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiPlacement.h"
#include "markup/representation/RkRepresentationCreation.h"
#include "markup/representation/symbols/SymbolDrawing.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgKind.h"

RkKRiMeasurementPoint::RkKRiMeasurementPoint() noexcept { SetFlags(GetFlags() | kFlagNote); }

RkKRiMeasurementPoint::RkKRiMeasurementPoint(const RkKRiMeasurementPoint& other)
    : RkKRiLink(other), measurementKind(other.measurementKind), anchor(other.anchor), modelPoint(other.modelPoint) {
    SetFlags(GetFlags() | kFlagNote);
}

RkKRiMeasurementPoint& RkKRiMeasurementPoint::operator=(const RkKRiMeasurementPoint& other) {
    if (&other != this) {
        RkKRiLink::operator=(other);
        measurementKind = other.measurementKind;
        anchor = other.anchor;
        modelPoint = other.modelPoint;
    }
    return *this;
}

RkKRiMeasurementPoint::~RkKRiMeasurementPoint() = default;

PALVEX_DEFINE_KRI_KIND(RkKRiMeasurementPoint, kKindMeasurementPoint)

RKG_DEFINE_CLONE(RkKRiMeasurementPoint, RkKRi)

bool RkKRiMeasurementPoint::GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState&) {
    if (!palvex::detail::PlacedAnchor(*this, anchor, parameters, out)) {
        out = modelPoint;
    }
    return true;
}

std::uint8_t RkKRiMeasurementPoint::KindFromText(const RkString& text) {
    if (text.IsEmpty()) {
        return 0;
    }
    // Saturated before the narrowing, so no text overflows.
    const std::int32_t value = palvex::detail::TextToInteger(text);
    // The text "258" gives 2 and so draws the same strokes as "2".
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFFu);
}

std::int32_t RkKRiMeasurementPoint::BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markupPointer,
                                                    RkMarkupTessParam& parameters) {
    if (markupPointer.IsNull()) {
        return -1;
    }
    // Guards the static_cast below, which is valid only for this class.
    if (!markupPointer->IsOfType(kRkMarkupMeasurementPointType)) {
        RaiseStrongAssert();
    }
    const RkMarkupMeasurementPoint& markup = static_cast<const RkMarkupMeasurementPoint&>(*markupPointer);
    measurementKind = KindFromText(markup.number);
    RkMarkupPosition* position = markup.GetPosition();
    // The null test must come first, as the position is used on both sides. The result is 0 even
    // when there is no position or no placement; the 3D point then keeps its value unless the
    // position supplies one.
    if (position != nullptr && ComputeMarkupPlacement(*this, markup, position, parameters, nullptr) != 0) {
        (void)position->GetPoint3d(modelPoint);
    }
    return 0;
}

void RkKRiMeasurementPoint::GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters,
                                             RkKGraphicState& state) {
    const bool placed = !GetMainPlacement().IsNull();
    // Stays the identity without a placement, so the shape is written around the origin and the 3D
    // point is passed only to BeginFaceViewMode.
    RkMatrix m;
    (void)Matrix4Identity(m);
    if (placed) {
        GetMainPlacement()->GetMatrix(m, parameters);
    } else {
        buffer.BeginFaceViewMode(static_cast<float>(modelPoint.x), static_cast<float>(modelPoint.y),
                                 static_cast<float>(modelPoint.z));
    }
    state.PushMatrix();
    state.MultMatrix(m);
    // The anchor is a point of the markup plane, so it has a meaning only under the placement
    // matrix.
    if (placed) {
        state.Translate(anchor.x, anchor.y, 0.0);
    }
    ApplyColor(buffer, parameters, state, 0);
    // In the plane the size comes from the symbol text scale; facing the viewer it is the arrow
    // size times the extra factor.
    const float s = placed ? ComputeSymbolTextScale(parameters)
                           : palvex::detail::ScaledArrowSize(parameters);
    const double d = s;
    const double q = d / 4.0;
    const double t = 2.0 * d;
    auto polyline = [&](std::initializer_list<Point2> points) {
        buffer.BeginPolyLine();
        for (const Point2& p : points) {
            const double* r = state.TransformPoint(p.x, p.y, 0.0);
            buffer.AddPolyLinePoint(Point3(r[0], r[1], r[2]));
        }
        buffer.EndPolyLine();
    };
    using P = Point2;
    // Half as wide as it is high, and closed by repeating the first corner. With d = 2 the corners
    // are (2, 0), (0, 4), (-2, 0) and (0, -4), the strokes above run from y = 4 to y = 6, and q is
    // 0.5.
    polyline({P(d, 0), P(0, t), P(-d, 0), P(0, -t), P(d, 0)});
    // Kinds 1 to 3 draw that many upright strokes. Kind 0 and kinds above 5 leave the plain
    // diamond.
    switch (measurementKind) {
    case 1:
        polyline({P(0, t), P(0, t + d)});
        break;
    case 2:
        polyline({P(-q, t), P(-q, t + d)});
        polyline({P(q, t), P(q, t + d)});
        break;
    case 3:
        polyline({P(-q, t), P(-q, t + d)});
        polyline({P(0, t), P(0, t + d)});
        polyline({P(q, t), P(q, t + d)});
        break;
    case 4:
        polyline({P(-q, t), P(-q, t + d)});
        // Two slanted strokes meet at (0, t) and form a V to the right of the upright stroke.
        polyline({P(0, t), P(-q, t + d)});
        polyline({P(0, t), P(q, t + d)});
        break;
    case 5: {
        // One unbroken polyline: with q = 2, x0 is -3 and the uprights stand at -3, -1, 1 and 3,
        // joined by diagonals. The order of the points is the drawing path, so moving one changes
        // two segments.
        const double x0 = -q - q / 2.0;
        polyline({P(x0, t + d), P(-x0, t), P(x0, t), P(x0, t + d), P(x0 + q, t), P(x0 + q, t + d),
                  P(x0 + 2 * q, t), P(x0 + 2 * q, t + d), P(x0 + 3 * q, t), P(x0 + 3 * q, t + d)});
        break;
    }
    default:
        break;
    }
    (void)state.PopMatrix();
    // Closes the mode opened above under the same condition; the two calls must stay paired.
    if (!placed) {
        buffer.EndFaceViewMode();
    }
}

namespace palvex::detail {

RkKRiLink* NewRkKRiMeasurementPoint() { return new RkKRiMeasurementPoint(); }

}  // namespace palvex::detail
