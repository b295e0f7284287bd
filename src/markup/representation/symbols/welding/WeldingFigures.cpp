// One side of a welding symbol in the reference-line frame (x along the
// line, y across it): the weld figure of its kind, the contour mark over
// it and its value texts. The side below is the mirror of the side above in
// the reference line, but for the figure of kind 18.

#include <cmath>

#include "markup/RkMarkupTessData.h"
#include "markup/representation/DrawingPrimitives.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/symbols/welding/RkKRiWeldingValue.h"
#include "markup/richtext/DrawRichText.h"

namespace {

// Draws figure points [x, v] at (x0 + x, dir (off + v)); arcs take their two
// points start then end above and the other way round below.
class SideFrame {
public:
    // Keeps references to the buffer and the state, so a frame must not outlive them. v counts
    // away from the reference line on either side: with x0 = 5, dir = -1 and off = 2, the figure
    // point [1, 3] lands at (6, -5).
    SideFrame(RkMarkupTessData& buffer, RkKGraphicState& state, double x0, double dir, double off)
        : buffer(buffer), state(state), x0(x0), dir(dir), off(off) {}

    Point2 At(double x, double v) const { return Point2(x0 + x, dir * (off + v)); }

    void Path(std::initializer_list<Point2> points) const {
        buffer.BeginPolyLine();
        for (const Point2& p : points) {
            const Point2 q = At(p.x, p.y);
            Add(q.x, q.y);
        }
        buffer.EndPolyLine();
    }
    void Stroke(double x, double v, double x2, double v2) const { Path({Point2(x, v), Point2(x2, v2)}); }
    // A mirror image turns the other way round, so the ends are swapped below the line to keep the
    // same piece of the circle rather than its complement.
    void Arc(double cx, double cv, Point2 first, Point2 second) const {
        const Point2 centre = At(cx, cv);
        const Point2 a = At(first.x, first.y);
        const Point2 b = At(second.x, second.y);
        if (dir > 0.0) {
            DrawArc2d(buffer, state, centre, a, b, true, false, 10.0);
        } else {
            DrawArc2d(buffer, state, centre, b, a, true, false, 10.0);
        }
    }
    // A polyline of plain reference-line points.
    void Line(double x, double y, double x2, double y2) const {
        // x0, dir and off are not applied here, so callers pass coordinates that already carry the
        // side, as kind 12 does with cy.
        buffer.BeginPolyLine();
        Add(x, y);
        Add(x2, y2);
        buffer.EndPolyLine();
    }
    void Circle(double cx, double cy, double radius) const {
        // The circle is drawn about the origin of the current matrix, hence the translation. The
        // centre is in reference-line coordinates; a figure point has to go through At first, as
        // kind 100 does.
        state.PushMatrix();
        state.Translate(cx, cy, 0.0);
        DrawCircle30(buffer, state, radius, true);
        (void)state.PopMatrix();
    }

private:
    void Add(double x, double y) const {
        const double* p = state.TransformPoint(x, y, 0.0);
        buffer.AddPolyLinePoint(Point3(p[0], p[1], p[2]));
    }

    RkMarkupTessData& buffer;
    RkKGraphicState& state;
    double x0;
    double dir;
    double off;
};

// Draws the contour mark in the contour frame (points (x, dir v), arcs as
// above); answers the contour height e.
double DrawContour(std::uint32_t contour, RkMarkupTessData& buffer, RkKGraphicState& state, double a, double dir) {
    // The caller has already moved the matrix to the foot of the mark, so the frame needs no start
    // and no offset of its own.
    const SideFrame frame(buffer, state, 0.0, dir, 0.0);
    const double f = a / 4.0;
    switch (contour) {
    case 1:
        frame.Stroke(-a / 2, 0, a / 2, 0);
        // A flat stroke has no height; the tenth returned is what keeps the finish letter off it.
        return 0.1 * a;
    case 2:
        frame.Arc(0, -a, Point2(a / 2, 0), Point2(-a / 2, 0));
        return a / 2;
    case 3: {
        // d is the rise of an arc of radius a over half its chord a, which puts its lowest point
        // exactly at v = 0. For a = 10, d = 10 - sqrt(75), about 1.34.
        const double d = a - std::sqrt(a * a - (a / 2) * (a / 2));
        frame.Arc(0, a, Point2(-a / 2, d), Point2(a / 2, d));
        return a / 2;
    }
    case 4:
        frame.Stroke(0, f, 0, a);
        frame.Arc(-f, f, Point2(-a / 2, f), Point2(0, f));
        frame.Arc(f, f, Point2(0, f), Point2(a / 2, f));
        return a;
    case 5:
        frame.Stroke(-a / 2, 0, a / 2, 0);
        frame.Stroke(f, a / 2, -f, a / 2);
        frame.Stroke(-f, a / 2, 0, 0);
        frame.Stroke(0, 0, a / 2, a);
        return a;
    default:
        return 0.0;
    }
}

}  // namespace

// Draws the figure, then the contour mark beyond it, then the texts, since each step uses the
// extent left by the one before (ty, then e). The rich texts, widths and boxWidth come from
// CreateTexts, which has to run first.
void RkKRiWeldingValue::DrawSymbol(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters,
                                   RkKGraphicState& state, float size, bool fieldWeld, bool above, bool zigzag,
                                   double sideOffset, const float widths[kTextCount], float boxWidth) const {
    const double a = size;
    const double u = a / 3.0;
    const double f = a / 4.0;
    // Leg of a right triangle with two equal legs whose hypotenuse is a.
    const double q = a / std::sqrt(2.0);
    const double dir = above ? 1.0 : -1.0;
    const double off = sideOffset;
    // The figure starts after the slot 0 text, and a third of the size further on for a field
    // weld: a width of 12 and a = 6 give 14.
    const double x0 = widths[0] + (fieldWeld ? a / 3.0 : 0.0);
    const double w = boxWidth;
    // Read by the circle kinds 12 and 20 only; a centred circle sits on the reference line itself
    // and ignores the side offset.
    const double cy = centred != 0 ? 0.0 : dir * (off + a / 2.0);
    // Distance from the reference line to whatever goes beyond the figure, without a sign; dir is
    // applied where it is used. Kinds with a low figure reduce it below.
    double ty = off + 1.05 * a;
    const SideFrame fig(buffer, state, x0, dir, off);
    using P = Point2;

    switch (kind) {
    case 1:
        fig.Stroke(u, u, u, a);
        fig.Stroke(2 * u, u, 2 * u, a);
        fig.Arc(a, u, P(2 * u, u), P(a, 0));
        fig.Arc(0, u, P(0, 0), P(u, u));
        break;
    case 2:
        fig.Stroke(u, 0, u, a);
        fig.Stroke(2 * u, 0, 2 * u, a);
        break;
    case 3:
        fig.Stroke(a / 2, 0, 0, a);
        fig.Stroke(a / 2, 0, a, a);
        break;
    case 4:
        fig.Stroke(0, 0, 0, a);
        fig.Stroke(0, 0, a, a);
        break;
    case 5:
        fig.Stroke(a / 2, 0, a / 2, 2 * u);
        fig.Stroke(a / 2, 2 * u, a / 2 + u, a);
        fig.Stroke(a / 2, 2 * u, a / 2 - u, a);
        break;
    case 6:
        fig.Stroke(u, 0, u, a);
        fig.Stroke(u, 2 * u, 2 * u, a);
        break;
    case 7:
        fig.Stroke(a / 2, 0, a / 2, 2 * u);
        // The radius is u, so the lowest point of the arc is at a - u = 2u, where the stem ends.
        fig.Arc(a / 2, a, P(a / 2 - u, a), P(a / 2 + u, a));
        break;
    case 8:
        fig.Stroke(u, 0, u, a);
        fig.Arc(u, a, P(u, 2 * u), P(2 * u, a));
        break;
    case 9:
        // The centre lies a quarter below the base, which leaves a shallow cap. For a = 12 the
        // radius is sqrt(4 * 4 + 3 * 3) = 5 and the top is at 5 - 3 = 2, so ty can drop to 4.2
        // plus the offset.
        fig.Arc(a / 2, -f, P(a / 2 + u, 0), P(a / 2 - u, 0));
        ty = off + 1.05 * u;
        break;
    case 10:
        fig.Path({P(0, 0), P(0, q), P(q, 0)});
        break;
    case 11:
    case 21:
    case 22:
        fig.Path({P(0, 0), P(0, a), P(w, a), P(w, 0)});
        break;
    case 12:
        fig.Circle(x0 + a / 2, cy, a / 2);
        fig.Line(x0, cy - dir * u, x0 + a, cy - dir * u);
        fig.Line(x0, cy + dir * u, x0 + a, cy + dir * u);
        break;
    case 13:
        fig.Stroke(u, 0, f, a);
        fig.Stroke(2 * u, 0, 3 * f, a);
        break;
    case 14:
        fig.Stroke(u, 0, u, a);
        fig.Stroke(2 * u, 0, 3 * f, a);
        break;
    case 15:
        if (extraText.IsEmpty()) {
            fig.Stroke(u, 0, u, a);
            fig.Stroke(a / 2, 0, a / 2, a);
            fig.Stroke(2 * u, 0, 2 * u, a);
        } else {
            fig.Path({P(0, 0), P(0, a), P(a, a), P(a, 0)});
            fig.Stroke(a / 2, 0, a / 2, a);
        }
        break;
    case 16:
        fig.Arc(f, 0, P(a / 2, 0), P(0, 0));
        fig.Arc(3 * f, 0, P(a, 0), P(a / 2, 0));
        ty = off + 1.05 * u;
        break;
    case 17:
        fig.Stroke(0, u, a, u);
        fig.Stroke(0, 2 * u, a, 2 * u);
        break;
    case 18:
        // Both strokes keep the slant of the side above.
        if (above) {
            fig.Stroke(a / 2, 0, a / 2 + u, a);
            fig.Stroke(2 * u, 0, a, a);
        } else {
            fig.Stroke(a / 2, 0, a / 2 - u, a);
            fig.Stroke(2 * u, 0, u, a);
        }
        break;
    case 19: {
        const SideFrame doubled(buffer, state, x0, dir, 2.0 * off);
        doubled.Stroke(f, 3 * f, a, 3 * f);
        doubled.Stroke(a / 2, a / 2, 3 * f, a / 2);
        doubled.Stroke(f, f, a / 2, f);
        doubled.Stroke(0, 0, 3 * f, 0);
        doubled.Arc(f, a / 2, P(f, 3 * f), P(f, f));
        doubled.Arc(3 * f, f, P(3 * f, 0), P(3 * f, a / 2));
        break;
    }
    case 20:
        fig.Circle(x0 + a / 2, cy, a / 2);
        break;
    case 24:
        fig.Arc(a, 0, P(a, u), P(2 * u, 0));
        fig.Arc(0, 0, P(u, 0), P(0, u));
        ty = off + 1.05 * u;
        break;
    case 25:
        fig.Arc(a, 0, P(a, u), P(2 * u, 0));
        fig.Stroke(u, 0, u, u);
        ty = off + 1.05 * u;
        break;
    case 26:
        fig.Arc(a, u, P(2 * u, u), P(a, 0));
        fig.Stroke(u, 0, u, u);
        ty = off + 1.05 * u;
        break;
    case 100: {
        const Point2 c = fig.At(a / 2, a / 2);
        fig.Circle(c.x, c.y, a / 2);
        // The ends are q / 2 from the centre along both axes, which is a / 2 in a straight line,
        // so the cross just touches the circle.
        fig.Stroke(a / 2 - q / 2, a / 2 - q / 2, a / 2 + q / 2, a / 2 + q / 2);
        fig.Stroke(a / 2 - q / 2, a / 2 + q / 2, a / 2 + q / 2, a / 2 - q / 2);
        break;
    }
    default:
        break;
    }

    const bool box = IsBoxWeldKind(kind);
    double e = 0.0;
    if (contour != 0 && contour != 0xFFFFFFFFu) {
        state.PushMatrix();
        // The mark is turned to lie along the hypotenuse of the triangle. That edge is a / 2 from
        // the corner and the mark starts at q, so for a = 10 it stands about 2.07 clear of it.
        if (kind == 10) {
            state.Translate(x0, dir * off, 0.0);
            state.RotateZ(above ? -45.0 : 45.0);
            state.Translate(0.0, dir * q, 0.0);
        } else if (box) {
            state.Translate(x0 + w / 2, dir * ty, 0.0);
        } else {
            state.Translate(x0 + a / 2, dir * ty, 0.0);
        }
        e = DrawContour(contour, buffer, state, a, dir);
        (void)state.PopMatrix();
    }

    const double yb = above ? off : -a;
    // Below the line the text origin goes a further out, so that a text of height a ends at ty.
    // With a = 10 and off = 1, ty is 11.5: the origin is at 11.5 above, and at -21.5 below.
    double yt = kind == 10 ? yb : (above ? ty : -a - ty);
    double symbolWidth = 1.1 * a;
    if (kind == 10) {
        // For this kind the mark and the letter go out along the diagonal, so they take up room
        // sideways as well as in height.
        symbolWidth += HasText(static_cast<std::int32_t>(kFinishSlot)) ? q : 0.0;
        symbolWidth += contour != 0 ? q : 0.0;
    } else if (box) {
        symbolWidth = 1.1 * w;
    }
    double x = fieldWeld ? a / 3.0 : 0.0;
    const double xs = x + widths[0];
    for (std::uint32_t i = 0; i < kTextCount; ++i) {
        RkLinesRichText* text = richTexts[i].GetPointer();
        // The width counts without a text too: widths[0] can hold room that the figure's x0
        // already includes.
        if (text == nullptr) {
            x += widths[i];
            continue;
        }
        double y = yb;
        // Slot 1 steps over the figure. Slot 2 follows it directly, except with a zigzag, which
        // leaves the width of another symbol between them.
        if (i == 1 || (i == 2 && zigzag)) {
            x += symbolWidth;
        } else if (i == kBoxSlot) {
            // Slots 3 and 4 are placed from the figure's left edge, not from the running x. A text
            // 12 wide in a box of 20 starts 4 in.
            x = xs + w / 2 - text->Width() / 2.0;
        } else if (i == kFinishSlot) {
            x = xs;
            if (kind == 10) {
                x += q;
                yt += dir * q;
                // The flat mark needs no second step; the taller ones push the letter out by
                // another q along the diagonal.
                if (contour != 0 && contour != 1) {
                    x += q;
                    yt += dir * q;
                }
            } else {
                // Clears the mark by a tenth of its height: contour 3 at a = 10 gives e = 5 and
                // moves the letter 5.5 further out. Changing yt is harmless here because this is
                // the last slot.
                yt += dir * 1.1 * e;
                if (box) {
                    x += a / 2;
                }
            }
            y = yt;
        }
        state.PushMatrix();
        state.Translate(x, y, 0.0);
        DrawRichText(*text, buffer, parameters, state, true, false, 0);
        (void)state.PopMatrix();
        x += widths[i];
    }
}
