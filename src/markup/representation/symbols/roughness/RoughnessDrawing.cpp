// Drawing a roughness symbol: the anchor moved by its code, the leader and
// link points (into the leader buffer of split output), the base line, the
// check mark with its extension, circles and bar, then the lay symbol and
// the fields, turned when upside down and mirrored when inverted.

#include <algorithm>
#include <cmath>

#include "geometry/RkMatrix.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/DrawingPrimitives.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiPlacement.h"
#include "markup/representation/symbols/SymbolDrawing.h"
#include "markup/representation/symbols/roughness/RkKRiRoughness.h"

namespace {

constexpr double kPiOver3 = 1.0471975511965976;
constexpr double kPiOver6 = 0.5235987755982988;

// Each transformed point is copied before the next transform, so nothing here depends on how long
// the returned pointer stays valid.
void Line(RkMarkupTessData& buffer, RkKGraphicState& state, double x0, double y0, double x1, double y1) {
    buffer.BeginPolyLine();
    const double* a = state.TransformPoint(x0, y0, 0.0);
    buffer.AddPolyLinePoint(Point3(a[0], a[1], a[2]));
    const double* b = state.TransformPoint(x1, y1, 0.0);
    buffer.AddPolyLinePoint(Point3(b[0], b[1], b[2]));
    buffer.EndPolyLine();
}

void CircleAt(RkMarkupTessData& buffer, RkKGraphicState& state, double x, double y, double radius) {
    state.PushMatrix();
    state.Translate(x, y, 0.0);
    DrawCircle30(buffer, state, radius, true);
    (void)state.PopMatrix();
}

// A box whose min.x exceeds its max.x counts as empty and is replaced by the point, so that its
// initial bounds do not enter the result.
void AddToBox(Box2& box, double x, double y) {
    if (box.min.x > box.max.x) {
        box.min = Point2(x, y);
        box.max = Point2(x, y);
        return;
    }
    box.min.x = std::min(box.min.x, x);
    box.min.y = std::min(box.min.y, y);
    box.max.x = std::max(box.max.x, x);
    box.max.y = std::max(box.max.y, y);
}

}  // namespace

void RkKRiRoughness::GetFieldPosition(std::int32_t index, bool upsideDown, float a, float b, double& x,
                                      double& y) const {
    // An upside down text is turned by 180 degrees about its position, so that position has to be
    // the opposite corner. With layWidth 4, a 3.5 and b 2, upright gives (3.5, 0) and upside down
    // (6, 3.5).
    if (index == -1) {
        x = upsideDown ? static_cast<double>(layWidth) + b : static_cast<double>(a);
        y = upsideDown ? static_cast<double>(a) : 0.0;
        return;
    }
    if (index < 0 || index >= static_cast<std::int32_t>(kFieldCount)) {
        return;
    }
    x = positions[index].x;
    y = positions[index].y;
}

// Works in a frame that starts at the left end of the base line, so field positions, which count
// from the vertex, get x added. The box is returned unturned and unshifted; only the point
// receives the turned shift.
void RkKRiRoughness::ComputeSymbolBox(Box2& box, Point3& point, double angle, bool upsideDown, float x, double h,
                                      double s) const {
    const double n = widths[10] > 0.0f ? 3.0 : 2.0;
    Box2 u;
    AddToBox(u, 0.0, 0.0);
    // This corner matches what is drawn: the base line's right end and the top of the long leg.
    AddToBox(u, x + extensionWidth + h, n * h);
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        if (richTexts[i].IsNull()) {
            continue;
        }
        double fx = 0.0;
        double fy = 0.0;
        GetFieldPosition(static_cast<std::int32_t>(i), upsideDown, static_cast<float>(h), static_cast<float>(s), fx,
                         fy);
        float w = 0.0f;
        float t = 0.0f;
        (void)richTexts[i]->GetSize(w, t);
        if (!upsideDown) {
            AddToBox(u, x + fx, fy);
            AddToBox(u, x + fx + w, fy + t);
        } else {
            // Drawn turned by 180 degrees about its position: that extent.
            AddToBox(u, x + fx - w, fy - t);
            AddToBox(u, x + fx, fy);
        }
    }
    const double dx = u.max.x - u.min.x;
    const double dy = u.max.y - u.min.y;
    double shift[3] = {0.0, 0.0, 0.0};
    // The tens digit picks the share of the height (0 full, 1 half, 2 none) and the last digit
    // that of the width (0 none, 1 half, 2 full). With dx 10 and dy 6, code 12 gives (-10, -3);
    // code 20 needs no shift and falls to the default.
    switch (static_cast<std::int32_t>(GetAnchorCode())) {
    case 0: shift[1] = -dy; break;
    case 1: shift[0] = -dx / 2.0; shift[1] = -dy; break;
    case 2: shift[0] = -dx; shift[1] = -dy; break;
    case 10: shift[1] = -dy / 2.0; break;
    case 11: shift[0] = -dx / 2.0; shift[1] = -dy / 2.0; break;
    case 12: shift[0] = -dx; shift[1] = -dy / 2.0; break;
    case 21: shift[0] = -dx / 2.0; break;
    case 22: shift[0] = -dx; break;
    default: break;
    }
    // A separate state turns the shift, so the caller's matrix stack is not involved.
    RkKGraphicState local;
    local.PushMatrix();
    local.RotateZ(angle);
    (void)local.TransformVector(shift);
    (void)local.PopMatrix();
    point.x += shift[0];
    point.y += shift[1];
    box = u;
}

void RkKRiRoughness::GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters,
                                      RkKGraphicState& state) {
    // Starting again from Value2d keeps the anchor shift and the offset from adding up over
    // repeated draws.
    anchor = Value2d;
    if (parameters.UseOffset != 0) {
        anchor.x += parameters.Offset2d.x;
        anchor.y += parameters.Offset2d.y;
    }
    if (GetMainPlacement().IsNull()) {
        return;
    }
    // This must come before the layout, which reads the field widths, positions and rich texts.
    if (GetTextsDue() != 0) {
        CreateTexts(parameters);
    }
    RkMatrix placement;
    GetMainPlacement()->GetMatrix(placement, parameters);
    const double angle = GetAngle();
    const bool upsideDown = angle > 90.0 && angle <= 270.0;
    const float h = GetTextScale();
    // The room left of the vertex fits the widest of fields 0 to 2, but is at least the text
    // height: widths 2, 5 and 3 with h 3.5 give 5.
    const float x = std::max({widths[2], widths[1], widths[0], h});
    const double hd = h;
    // Both legs rise at 60 degrees. For h 3.5, s is about 2.02 and the short leg about 4.04 long;
    // a field 10 with some width makes the long leg three text heights high instead of two.
    const double s = hd / std::tan(kPiOver3);
    const double leg = std::sqrt(s * s + hd * hd);
    const double n = widths[10] > 0.0f ? 3.0 : 2.0;

    ApplyColor(buffer, parameters, state, 0);
    Box2 box;
    Point3 moved(anchor.x, anchor.y, 0.0);
    ComputeSymbolBox(box, moved, angle, upsideDown, x, hd, s);
    anchor = Point2(moved.x, moved.y);

    state.PushMatrix();
    state.MultMatrix(placement);
    {
        RkMarkupTessData& leaderBuffer = palvex::detail::SymbolLeaderBuffer(*this, buffer, parameters, state);
        // The leader has to end where the shifted symbol sits, not at the original anchor. Leaders
        // are drawn before the translation and turn below, because their points are plane
        // coordinates and not symbol ones.
        if (leaderPoints.Size() >= 2) {
            leaderPoints[leaderPoints.Size() - 1] = anchor;
        }
        palvex::detail::DrawPlanePolyline(leaderBuffer, state, leaderPoints);
        palvex::detail::DrawArrowAtStart(leaderBuffer, parameters, state, leaderPoints, leaderArrow.GetPointer());
        palvex::detail::DrawPlanePolyline(leaderBuffer, state, LinkPoints);
        palvex::detail::DrawArrowAtStart(leaderBuffer, parameters, state, LinkPoints, LinkArrow.GetPointer());
    }

    state.Translate(anchor.x, anchor.y, 0.0);
    state.RotateZ(angle);
    if (IsInverted()) {
        state.RotateZ(180.0);
    }
    const double e = extensionWidth;
    if (HasBaseLine()) {
        Line(buffer, state, 0.0, 0.0, x + e + hd, 0.0);
    }
    // From here on the origin is the vertex of the check mark, which the field positions refer to.
    // The base line had to be drawn before this step.
    state.Translate(x, 0.0, 0.0);
    buffer.BeginPolyLine();
    const double mark[3][2] = {{-s, hd}, {0.0, 0.0}, {n * s, n * hd}};
    for (const auto& p : mark) {
        const double* q = state.TransformPoint(p[0], p[1], 0.0);
        buffer.AddPolyLinePoint(Point3(q[0], q[1], q[2]));
    }
    buffer.EndPolyLine();
    // The circle touches both legs and the height of the bar: its centre lies at two thirds of h
    // and its radius is one third, so h 3.5 gives about 2.33 and 1.17.
    const double c = leg / 2.0;
    const double centreHeight = c / std::cos(kPiOver6);
    const double radius = std::sqrt(centreHeight * centreHeight - c * c);
    // Kind 1 draws the line, 4 the circle and 2 both; the default 3 draws neither. Without an
    // extension width the line is one text height long.
    if (extensionKind == 1 || extensionKind == 2) {
        const double length = std::fabs(e) < 1e-12 ? hd : e;
        Line(buffer, state, n * s, n * hd, n * s + length, n * hd);
    }
    if (extensionKind == 2 || extensionKind == 4) {
        CircleAt(buffer, state, n * s, n * hd, radius);
    }
    if (symbolKind == 2) {
        Line(buffer, state, -s, hd, s, hd);
    } else if (symbolKind == 3) {
        CircleAt(buffer, state, 0.0, centreHeight, radius);
    }

    RkMatrix turn;
    (void)Matrix4Identity(turn);
    if (upsideDown) {
        turn.RotationFromAngles(0.0, 0.0, 180.0, true);
    }
    // A colour is sent only when it differs from the current one, and buffer and state are updated
    // together so that later comparisons hold.
    const std::uint8_t* own = GetOwnColor();
    if (own != nullptr) {
        const std::uint8_t* current = state.GetCurrentColor();
        if (current == nullptr || current[0] != own[0] || current[1] != own[1] || current[2] != own[2]) {
            buffer.SetColor(own[0], own[1], own[2]);
            state.SetColor(own);
        }
    }
    // The turn is combined with the translation so that the text rotates about its own position,
    // as ComputeSymbolBox assumes for the upside down extent.
    auto drawAt = [&](RkLinesRichText& text, double tx, double ty) {
        RkMatrix at;
        (void)Matrix4Identity(at);
        at.SetTranslation(tx, ty, 0.0);
        if (upsideDown) {
            (void)Matrix4Multiply(at, turn);
        }
        palvex::detail::DrawSymbolText(text, at, buffer, parameters, state, IsInverted());
    };
    if (!layRichText.IsNull()) {
        double lx = 0.0;
        double ly = 0.0;
        GetFieldPosition(-1, upsideDown, h, static_cast<float>(s), lx, ly);
        drawAt(*layRichText, lx, ly);
    }
    for (std::uint32_t i = 0; i < kFieldCount; ++i) {
        if (!richTexts[i].IsNull()) {
            drawAt(*richTexts[i], positions[i].x, positions[i].y);
        }
    }
    (void)state.PopMatrix();
}
