/*
 * Draws a spot weld mark from three codes copied out of the markup: a kind, a tick level and a
 * triangle flag. BuildFromMarkup also tries to place the mark in the markup plane and keeps a 3D
 * point for when that does not work. GenerateGraphics chooses between the two cases and sets up
 * the coordinates, then DrawSymbol picks the parts and DrawSymbolPart draws each one about the
 * origin.
 */
#include "markup/representation/symbols/welding/RkKRiSpotWelding.h"

#include <cmath>

#include "base/RkTypeIds.h"
#include "geometry/RkMatrix.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupWelding.h"
#include "markup/representation/DrawingPrimitives.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiPlacement.h"
#include "markup/representation/RkRepresentationCreation.h"
#include "markup/representation/symbols/SymbolDrawing.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgKind.h"

RkKRiSpotWelding::RkKRiSpotWelding() noexcept { SetFlags(GetFlags() | kFlagNote); }

RkKRiSpotWelding::RkKRiSpotWelding(const RkKRiSpotWelding& other)
    : RkKRiLink(other),
      symbolKind(other.symbolKind),
      tickLevel(other.tickLevel),
      withTriangle(other.withTriangle),
      anchor(other.anchor) {
    SetFlags(GetFlags() | kFlagNote);
}

RkKRiSpotWelding::~RkKRiSpotWelding() = default;

PALVEX_DEFINE_KRI_KIND(RkKRiSpotWelding, kKindSpotWelding)

RKG_DEFINE_CLONE(RkKRiSpotWelding, RkKRi)

bool RkKRiSpotWelding::GetAnchor3d(Point3& out, const RkMarkupTessParam& parameters, RkKGraphicState&) {
    // Without a usable placement the 3D point stands in, so callers get an anchor in either case.
    if (!palvex::detail::PlacedAnchor(*this, anchor, parameters, out)) {
        out = modelPoint;
    }
    return true;
}

std::int32_t RkKRiSpotWelding::BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markupPointer,
                                               RkMarkupTessParam& parameters) {
    if (markupPointer.IsNull()) {
        return -1;
    }
    // Guards the static_cast below.
    if (!markupPointer->IsOfType(kRkMarkupSpotWeldingType)) {
        RaiseStrongAssert();
    }
    const RkMarkupSpotWelding& markup = static_cast<const RkMarkupSpotWelding&>(*markupPointer);
    symbolKind = markup.spotKind;
    tickLevel = markup.stackCount;
    withTriangle = markup.spotFlag;
    RkMarkupPosition* position = markup.GetPosition();
    // The 3D point is fetched only on a non-zero placement result. Without a position modelPoint
    // keeps its value, and the answer is still 0.
    if (position != nullptr && ComputeMarkupPlacement(*this, markup, position, parameters, nullptr) != 0) {
        (void)position->GetPoint3d(modelPoint);
    }
    return 0;
}

void RkKRiSpotWelding::GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters,
                                        RkKGraphicState& state) {
    // In the plane the size comes from the symbol text scale. The anchor is in plane coordinates,
    // so its translation has to follow the placement matrix.
    if (!GetMainPlacement().IsNull()) {
        const float size = ComputeSymbolTextScale(parameters);
        RkMatrix placement;
        GetMainPlacement()->GetMatrix(placement, parameters);
        state.PushMatrix();
        state.MultMatrix(placement);
        state.Translate(anchor.x, anchor.y, 0.0);
        ApplyColor(buffer, parameters, state, 0);
        DrawSymbol(buffer, state, size);
        (void)state.PopMatrix();
        return;
    }
    // Here the view mode carries the 3D point, so the state is not translated, and the size comes
    // from the scaled arrow size.
    buffer.BeginFaceViewMode(static_cast<float>(modelPoint.x), static_cast<float>(modelPoint.y),
                             static_cast<float>(modelPoint.z));
    ApplyColor(buffer, parameters, state, 0);
    DrawSymbol(buffer, state, palvex::detail::ScaledArrowSize(parameters));
    buffer.EndFaceViewMode();
}

void RkKRiSpotWelding::DrawSymbol(RkMarkupTessData& buffer, RkKGraphicState& state, float size) const {
    if (symbolKind == 2) {
        DrawSymbolPart(buffer, state, 1, size);
    }
    if (withTriangle != 0) {
        DrawSymbolPart(buffer, state, 0, size);
    }
    // Levels add up: 1 draws part 2, 2 adds part 3 and 3 adds part 4. The upper bound also keeps
    // out the initial 0xFFFFFFFF, for which no tick is drawn.
    if (tickLevel >= 1 && tickLevel <= 3) {
        for (std::uint32_t part = 2; part <= tickLevel + 1; ++part) {
            DrawSymbolPart(buffer, state, part, size);
        }
    }
}

namespace {

// Applies the state's current matrix to each point; a closed outline has to repeat its first
// point.
void Polyline(RkMarkupTessData& buffer, RkKGraphicState& state, std::initializer_list<Point2> points) {
    buffer.BeginPolyLine();
    for (const Point2& p : points) {
        const double* q = state.TransformPoint(p.x, p.y, 0.0);
        buffer.AddPolyLinePoint(Point3(q[0], q[1], q[2]));
    }
    buffer.EndPolyLine();
}

}  // namespace

void RkKRiSpotWelding::DrawSymbolPart(RkMarkupTessData& buffer, RkKGraphicState& state, std::uint32_t part,
                                      float size) {
    // r is the circle's radius, c the x and y of its points on the diagonals, and t the length of
    // a straight tick. e is a diagonal tick's step along each axis, which makes that tick 2 t
    // long. For r = 3: c = 2.12, t = 2, e = 2.83.
    const double r = size;
    const double c = r / std::sqrt(2.0);
    const double t = 2.0 * r / 3.0;
    const double e = t * std::sqrt(2.0);
    using P = Point2;
    switch (part) {
    case 0: {
        const double sin30 = 0.5;
        const double cos30 = std::sqrt(3.0) / 2.0;
        // An equilateral triangle pointing down the y axis. Its tip is 2 r from the centre, so the
        // slanted sides touch the circle, while the flat side lies t / 2 beyond it. For r = 3 the
        // tip is at -6, the flat side at 4 and the half width w is 10 * tan 30 = 5.77.
        const double p = r / sin30;
        const double w = (p + r + t / 2.0) * sin30 / cos30;
        Polyline(buffer, state, {P(0, -p), P(w, r + t / 2), P(-w, r + t / 2), P(0, -p)});
        break;
    }
    case 1:
        DrawCircle30(buffer, state, r, true);
        break;
    // Ticks start on the circle's radius and run outwards, whether or not the circle is drawn.
    case 2:
        Polyline(buffer, state, {P(c, c), P(c + e, c + e)});
        Polyline(buffer, state, {P(-c, -c), P(-c - e, -c - e)});
        Polyline(buffer, state, {P(c, -c), P(c + e, -c - e)});
        Polyline(buffer, state, {P(-c, c), P(-c - e, c + e)});
        break;
    case 3:
        Polyline(buffer, state, {P(0, r), P(0, r + t)});
        Polyline(buffer, state, {P(0, -r), P(0, -r - t)});
        break;
    case 4:
        Polyline(buffer, state, {P(r, 0), P(r + t, 0)});
        Polyline(buffer, state, {P(-r, 0), P(-r - t, 0)});
        break;
    default:
        break;
    }
}

namespace palvex::detail {

RkKRiLink* NewRkKRiSpotWelding() { return new RkKRiSpotWelding(); }

}  // namespace palvex::detail
