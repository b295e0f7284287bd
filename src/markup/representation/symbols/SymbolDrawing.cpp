/*
 * Supplies the shared drawing steps for leaders, arrows, texts and anchors of symbols. Points pass
 * through the graphic state's current matrix before they reach the buffer, so a caller pushes its
 * placement first. Functions that push a matrix also pop it, leaving the caller's matrix in force.
 * PlacedAnchor is the exception: it applies the placement itself and does not use the state.
 */
#include "markup/representation/symbols/SymbolDrawing.h"

#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRi.h"
#include "markup/representation/RkKRiArrow.h"
#include "markup/representation/RkKRiMarkup.h"
#include "markup/richtext/DrawRichText.h"
#include "markup/richtext/RkLinesRichText.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace palvex::detail {

RkMarkupTessData& SymbolLeaderBuffer(RkKRi& representation, RkMarkupTessData& buffer, RkMarkupTessParam& parameters,
                                     RkKGraphicState& state) {
    if (parameters.SeparateBuffers == 0) {
        return buffer;
    }
    // Exactly one element: the entry emptied the list before this markup,
    // so nothing of another markup is replaced.
    RkgCountedPtr<RkMarkupTessData> fresh(new RkMarkupTessData());
    parameters.LeaderBuffers.SetCapacity(0);
    parameters.LeaderBuffers.Append(fresh);
    // Forced, because the state may already hold this colour from the main buffer, while the new
    // buffer has had none written to it.
    representation.ApplyColor(*fresh, parameters, state, 1);
    // The reference outlives the local pointer because the parameter's list also holds the buffer;
    // it must not be used after that list is emptied.
    return *fresh;
}

void DrawPlanePolyline(RkMarkupTessData& buffer, RkKGraphicState& state, const AlignedPoint2Array& points) {
    if (points.Size() < 2) {
        return;
    }
    buffer.BeginPolyLine();
    for (std::uint32_t i = 0; i < points.Size(); ++i) {
        const double* p = state.TransformPoint(points[i].x, points[i].y, 0.0);
        buffer.AddPolyLinePoint(Point3(p[0], p[1], p[2]));
    }
    buffer.EndPolyLine();
}

double ExtraFactor(const RkMarkupTessParam& parameters) noexcept {
    return parameters.UseTextScale != 0 ? parameters.TextScale : 1.0;
}

float ScaledArrowSize(const RkMarkupTessParam& parameters) noexcept {
    // An arrow size of 3 with a text scale of 2 gives 6 when the switch is on, else 3.
    return parameters.ArrowSize * static_cast<float>(ExtraFactor(parameters));
}

void DrawArrowAtStart(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state,
                      const AlignedPoint2Array& points, const RkKRiArrow* arrow) {
    if (arrow == nullptr || points.Size() < 2) {
        return;
    }
    const Point2 p0 = points[0];
    Point2 u(points[1].x - p0.x, points[1].y - p0.y);
    // A zero direction stays zero: the arrow collapses onto the point.
    (void)Vector2NormalizeIfNonZero(u);
    RkMatrix a;
    (void)Matrix4Identity(a);
    // Elements 0 and 1 hold the direction, 4 and 5 its left-hand perpendicular, 12 and 13 the
    // start point. For a leader from (1, 1) to (1, 5) the direction is (0, 1), so the arrow's +x
    // points up the plane's y axis.
    a[0] = u.x;
    a[1] = u.y;
    a[4] = -u.y;
    a[5] = u.x;
    a[12] = p0.x;
    a[13] = p0.y;
    state.PushMatrix();
    state.MultMatrix(a);
    (void)arrow->Draw(buffer, state, ScaledArrowSize(parameters));
    (void)state.PopMatrix();
}

void DrawSymbolText(RkLinesRichText& text, const RkMatrix& at, RkMarkupTessData& buffer,
                    const RkMarkupTessParam& parameters, RkKGraphicState& state, bool mirrored) {
    state.PushMatrix();
    state.MultMatrix(at);
    if (mirrored) {
        // Works on a copy so that the mirror mode applies to this text alone.
        RkMarkupTessParam copy(parameters);
        copy.MirrorMode = 7;
        DrawRichText(text, buffer, copy, state, true, false, 0);
    } else {
        DrawRichText(text, buffer, parameters, state, true, false, 0);
    }
    (void)state.PopMatrix();
}

bool PlacedAnchor(const RkKRiMarkup& representation, const Point2& anchor, const RkMarkupTessParam& parameters,
                  Point3& out) {
    const RkKRiPlacement* placement = representation.GetMainPlacement().GetPointer();
    if (placement == nullptr) {
        return false;
    }
    RkMatrix matrix;
    placement->GetMatrix(matrix, parameters);
    out = matrix * Point3(anchor.x, anchor.y, 0.0);
    return true;
}

}  // namespace palvex::detail
