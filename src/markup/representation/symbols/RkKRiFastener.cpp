/*
 * Reads a fastener markup into a symbol kind and draws that symbol from circles, polylines and
 * filled quarters. BuildFromMarkup comes first: it turns the type name into the kind and may store
 * the 3D point. GenerateGraphics then derives the anchor from the stored 2D value and draws around
 * it in the placement's plane, or around the 3D point in a face-view block when there is no
 * placement. The anchor getters read that same anchor, so they reflect the last drawing or the
 * last explicit set.
 */
#include "markup/representation/symbols/RkKRiFastener.h"

#include <cmath>

#include "base/RkTypeIds.h"
#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupFastener.h"
#include "markup/representation/DrawingPrimitives.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiPlacement.h"
#include "markup/representation/RkRepresentationCreation.h"
#include "markup/representation/symbols/SymbolDrawing.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgKind.h"

RkKRiFastener::RkKRiFastener() noexcept { SetFlags(GetFlags() | kFlagNote); }

RkKRiFastener::RkKRiFastener(const RkKRiFastener& other)
    : RkKRiLink(other), fastenerKind(other.fastenerKind), anchor(other.anchor) {
    SetFlags(GetFlags() | kFlagNote);
}

// The target keeps its own modelPoint, since only the link part, the kind and the anchor are taken
// over.
RkKRiFastener& RkKRiFastener::operator=(const RkKRiFastener& other) {
    if (&other != this) {
        RkKRiLink::operator=(other);
        fastenerKind = other.fastenerKind;
        anchor = other.anchor;
    }
    return *this;
}

RkKRiFastener::~RkKRiFastener() = default;

PALVEX_DEFINE_KRI_KIND(RkKRiFastener, kKindFastener)

RKG_DEFINE_CLONE(RkKRiFastener, RkKRi)

bool RkKRiFastener::GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState&) {
    return palvex::detail::PlacedAnchor(*this, anchor, parameters, out);
}

bool RkKRiFastener::GetAnchor2d(double& x, double& y) const {
    x = anchor.x;
    y = anchor.y;
    return true;
}

std::uint32_t RkKRiFastener::KindFromName(const RkString& name) noexcept {
    static const char16_t* const kNames[] = {u"capscr", u"thrho", u"genho", u"cbho", u"cbthrho", u"dowel",
                                             u"cbdowelho"};
    if (name.GetText() == nullptr) {
        return 0;
    }
    for (std::uint32_t k = 0; k < 7; ++k) {
        // The kind is the table index plus one, so "cbho" at index 3 gives 4. The order of the
        // names must match the cases in GenerateGraphics.
        if (name.Compare(kNames[k]) == 0) {
            return k + 1;
        }
    }
    return 0;
}

std::int32_t RkKRiFastener::BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markupPointer,
                                            RkMarkupTessParam& parameters) {
    if (markupPointer.IsNull()) {
        return -1;
    }
    // The cast below relies on this check; a null markup has already left with -1.
    if (!markupPointer->IsOfType(kRkMarkupFastenerType)) {
        RaiseStrongAssert();
    }
    const RkMarkupFastener& markup = static_cast<const RkMarkupFastener&>(*markupPointer);
    fastenerKind = KindFromName(markup.typeName);
    RkMarkupPosition* position = markup.GetPosition();
    // The 3D point is read only when the placement call returns non-zero. In other cases
    // modelPoint keeps its earlier value, and the result is 0 either way.
    if (position != nullptr && ComputeMarkupPlacement(*this, markup, position, parameters, nullptr) != 0) {
        (void)position->GetPoint3d(modelPoint);
    }
    return 0;
}

namespace {

// A filled quarter about the origin from a1 to a2 degrees.
void DrawFilledSector(RkMarkupTessData& buffer, RkKGraphicState& state, double r, double a1, double a2) {
    const double k = 0.017453292519943295;
    // For r = 2 from 0 to 90 degrees the arc runs from (2, 0) to (0, 2).
    DrawArc2d(buffer, state, Point2(0.0, 0.0), Point2(r * std::cos(a1 * k), r * std::sin(a1 * k)),
              Point2(r * std::cos(a2 * k), r * std::sin(a2 * k)), false, true, 10.0);
}

}  // namespace

void RkKRiFastener::GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters,
                                     RkKGraphicState& state) {
    // Starting again from Value2d keeps the offset from being added twice when the symbol is
    // redrawn.
    anchor = Value2d;
    if (parameters.UseOffset != 0) {
        anchor.x += parameters.Offset2d.x;
        anchor.y += parameters.Offset2d.y;
    }
    const bool placed = !GetMainPlacement().IsNull();
    RkMatrix m;
    (void)Matrix4Identity(m);
    if (placed) {
        GetMainPlacement()->GetMatrix(m, parameters);
    } else {
        // Without a placement the matrix stays the identity and the anchor is not applied, so the
        // symbol is centred on modelPoint.
        buffer.BeginFaceViewMode(static_cast<float>(modelPoint.x), static_cast<float>(modelPoint.y),
                                 static_cast<float>(modelPoint.z));
    }
    state.PushMatrix();
    state.MultMatrix(m);
    if (placed) {
        state.Translate(anchor.x, anchor.y, 0.0);
    }
    ApplyColor(buffer, parameters, state, 0);
    const float s = placed ? ComputeSymbolTextScale(parameters)
                           : palvex::detail::ScaledArrowSize(parameters);
    // S, a = 0.9 S, b = 1.1 S.
    const double radius = s;
    // A radius of 10 gives an inner circle of 9, an outer one of 11 and a half size of 5.
    const double inner = 0.9 * radius;
    const double outer = 1.1 * radius;
    const double h = radius / 2.0;
    auto circle = [&](double radius) { DrawCircle30(buffer, state, radius, true); };
    auto polyline = [&](std::initializer_list<Point2> points) {
        buffer.BeginPolyLine();
        for (const Point2& p : points) {
            const double* q = state.TransformPoint(p.x, p.y, 0.0);
            buffer.AddPolyLinePoint(Point3(q[0], q[1], q[2]));
        }
        buffer.EndPolyLine();
    };
    // KindFromName yields 0 to 7, all handled here; another value put into the public field draws
    // nothing.
    switch (fastenerKind) {
    case 0:
        circle(radius);
        polyline({Point2(0, -h), Point2(0, h)});
        break;
    case 1: {
        const double cos30 = std::sqrt(3.0) / 2.0;
        // These make a regular hexagon with its flat sides at plus and minus h. For a radius of
        // 10, h is 5, t about 2.89 and u about 5.77; the first corner is repeated to close the
        // outline.
        const double t = h * 0.5 / cos30;
        const double u = h / cos30;
        circle(radius);
        polyline({Point2(-t, h), Point2(t, h), Point2(u, 0), Point2(t, -h), Point2(-t, -h), Point2(-u, 0),
                  Point2(-t, h)});
        break;
    }
    case 2:
        DrawDashedCircle30(buffer, state, radius);
        circle(inner);
        break;
    case 3:
        circle(radius);
        break;
    case 4:
        circle(radius);
        circle(inner);
        break;
    case 5:
        circle(outer);
        DrawDashedCircle30(buffer, state, radius);
        circle(inner);
        break;
    // Kind 7 is kind 6 with an outer circle added, so it stands first and falls through.
    case 7:
        circle(outer);
        [[fallthrough]];
    case 6:
        circle(radius);
        DrawFilledSector(buffer, state, radius, 0.0, 90.0);
        DrawFilledSector(buffer, state, radius, 180.0, 270.0);
        break;
    default:
        break;
    }
    (void)state.PopMatrix();
    // This closes the face-view block, which was opened under the same condition.
    if (!placed) {
        buffer.EndFaceViewMode();
    }
}

namespace palvex::detail {

RkKRiLink* NewRkKRiFastener() { return new RkKRiFastener(); }

}  // namespace palvex::detail
