// The fourteen frame shapes: contour builders and anchor builders. Shape
// sizes are single precision; points are formed in doubles and placed by
// the drawing state.
#include <cmath>

#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/frames/RkKRiFrame.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

// The point is placed by the matrix current at the time of the call, so the placement must already
// be on the state when a contour is built.
void Emit(RkKGraphicState& state, RkKRiFrame::PointList& points, double x, double y) {
    const double* q = state.TransformPoint(x, y, 0.0);
    points.Append(Point3(q[0], q[1], q[2]));
}

// Records the index of the last point of the piece just finished. It has to be called after that
// piece's last point and before the next piece's first: after the five points of a square it
// stores 4.
void Break(const RkKRiFrame::PointList& points, RkKRiFrame::BreakList& breaks) {
    breaks.Append(static_cast<std::int32_t>(points.size) - 1);
}

// The constant true lets the anchor switches return the call directly, so that false is left to
// mean a code without an anchor.
bool Set(RkKGraphicState& state, Point3& out, double x, double y) {
    const double* q = state.TransformPoint(x, y, 0.0);
    out = Point3(q[0], q[1], q[2]);
    return true;
}

// The grid angle of the eight anchor codes, in degrees; false for others.
bool GridAngle(std::int32_t code, float& degrees) {
    // Angles run counter-clockwise from the positive x axis, so the top left code 0 lies at 135
    // degrees. The centre code 11 has no angle and ends in the default.
    switch (code) {
    case 0:
        degrees = 135.0f;
        return true;
    case 1:
        degrees = 90.0f;
        return true;
    case 2:
        degrees = 45.0f;
        return true;
    case 10:
        degrees = 180.0f;
        return true;
    case 12:
        degrees = 0.0f;
        return true;
    case 20:
        degrees = 225.0f;
        return true;
    case 21:
        degrees = 270.0f;
        return true;
    case 22:
        degrees = 315.0f;
        return true;
    default:
        return false;
    }
}

// Grid angles are taken with single-precision sine and cosine.
float Radians(float degrees) { return static_cast<float>(degrees * kDegreesToRadians); }
// Rounding the angle to single precision leaves small residues: Cos(90) is about -4e-8, not 0, so
// a top anchor can sit a hair beside the centre line.
float Cos(float degrees) { return std::cos(Radians(degrees)); }
float Sin(float degrees) { return std::sin(Radians(degrees)); }

// The shape box centred on the text box.
struct ShapeBox {
    float left;
    float bottom;
    float right;
    float top;
    float middle;
    float centreX;
};

// Half of the size difference goes to each side, so the box keeps the text box's centre. With BoxX
// 10, BoxWidth 20 and Length 30, left is 5, right is 35 and centreX is 20. A Length below BoxWidth
// makes the difference negative and pulls the edges inwards by the same rule.
ShapeBox BoxOf(const RkKRiFrame& frame, const RkKRiFrameParam& p) {
    ShapeBox box;
    box.left = frame.BoxX - (p.Length - frame.BoxWidth) / 2.0f;
    box.bottom = frame.BoxY - (p.Height - frame.BoxHeight) / 2.0f;
    box.right = box.left + p.Length;
    box.top = box.bottom + p.Height;
    box.middle = box.bottom + p.Height / 2.0f;
    box.centreX = box.left + p.Length / 2.0f;
    return box;
}

// The box anchors shared by rectangles, pointed and rounded boxes.
bool BoxAnchor(RkKGraphicState& state, std::int32_t code, Point3& out, const ShapeBox& b, float leftTip,
               float rightTip) {
    // The tips move the two side anchors only; corners and the middles of top and bottom stay on
    // the plain box. With right 35 and rightTip 4, code 12 lies at x 39.
    switch (code) {
    case 0:
        return Set(state, out, b.left, b.top);
    case 1:
        return Set(state, out, b.centreX, b.top);
    case 2:
        return Set(state, out, b.right, b.top);
    case 10:
        return Set(state, out, b.left - leftTip, b.middle);
    case 12:
        return Set(state, out, b.right + rightTip, b.middle);
    case 20:
        return Set(state, out, b.left, b.bottom);
    case 21:
        return Set(state, out, b.centreX, b.bottom);
    case 22:
        return Set(state, out, b.right, b.bottom);
    default:
        return false;
    }
}

// Point at a grid angle on an ellipse of radii rx, ry about the centre.
bool GridPoint(RkKGraphicState& state, std::int32_t code, Point3& out, const Point2& centre, float rx, float ry) {
    float degrees = 0.0f;
    if (!GridAngle(code, degrees)) {
        return false;
    }
    // On an ellipse the angle is the curve's parameter, not the direction seen from the centre: rx
    // 20 and ry 10 at code 2 give the offset (14.14, 7.07), which is on the curve but below the 45
    // degree ray.
    return Set(state, out, centre.x + rx * Cos(degrees), centre.y + ry * Sin(degrees));
}

// Types 8 and 58 have a tip on the left, 7 and 57 on the right, 9 and 59 on both. The contour and
// the anchors both ask here, so a new pointed type has to be added in this one place.
void TipDepths(std::uint32_t code, float offset, float& left, float& right) {
    left = (code == 8 || code == 58 || code == 9 || code == 59) ? offset : 0.0f;
    right = (code == 7 || code == 57 || code == 9 || code == 59) ? offset : 0.0f;
}

// Types 12 and 62 have a straight left end and 13 and 63 a straight right end, marked by radius 0.
// A round end is a half circle over the full height, hence half the height as its radius.
void EndRadii(std::uint32_t code, float height, float& left, float& right) {
    left = (code == 12 || code == 62) ? 0.0f : height / 2.0f;
    right = (code == 13 || code == 63) ? 0.0f : height / 2.0f;
}

// The rounded box around a circle: straight edges and end extent.
struct CircularObround {
    float xl;
    float xr;
    float yb;
    float yt;
};

// The half-width of the straight part and the radius of the ends add up to about the circle's
// radius: for radius 3 they are 1.998 and 0.999, together 2.997.
CircularObround ObroundAround(const RkKRiFrame& frame) {
    const double cx = frame.Centre.x;
    const double cy = frame.Centre.y;
    const double r = frame.Radius;
    CircularObround o;
    o.xl = static_cast<float>(cx - 0.666 * r);
    o.xr = static_cast<float>(cx + 0.666 * r);
    o.yb = static_cast<float>(cy - 0.333 * r);
    o.yt = static_cast<float>(cy + 0.333 * r);
    // A HalfHeight of -1 means that none was set. Another value replaces the height but not the
    // straight width, so the ends then reach 0.666 of the radius plus HalfHeight from the centre.
    if (frame.HalfHeight != -1.0f) {
        o.yb = static_cast<float>(cy - frame.HalfHeight);
        o.yt = static_cast<float>(cy + frame.HalfHeight);
    }
    return o;
}

}  // namespace

// Both branches agree with the other helpers: BoxOf is centred on the same point as the text box
// here, and ObroundAround starts from the same Centre.
Point2 RkKRiFrame::ShapeCentre() const noexcept {
    if (Circular) {
        return Centre;
    }
    return Point2(BoxX + BoxWidth / 2.0f, BoxY + BoxHeight / 2.0f);
}

void RkKRiFrame::RectangleContour(PointList& points, BreakList& /*breaks*/, RkKGraphicState& state,
                                  const RkKRiFrameParam& p) const {
    const ShapeBox b = BoxOf(*this, p);
    // The corners run counter-clockwise and the first is repeated at the end, because the contour
    // is an open chain of points that closes only when its start is emitted again.
    Emit(state, points, b.left, b.bottom);
    Emit(state, points, b.right, b.bottom);
    Emit(state, points, b.right, b.top);
    Emit(state, points, b.left, b.top);
    Emit(state, points, b.left, b.bottom);
    // The dividing line needs no break: the pen is at the bottom left corner, so going up to the
    // middle only retraces the left edge before crossing to the right.
    if (frameType == 20 || frameType == 70) {
        Emit(state, points, b.left, b.middle);
        Emit(state, points, b.right, b.middle);
    }
}

void RkKRiFrame::PointedBoxContour(PointList& points, RkKGraphicState& state, const RkKRiFrameParam& p) const {
    const ShapeBox b = BoxOf(*this, p);
    float a = 0.0f;
    float c = 0.0f;
    // A side without a tip gets depth 0, which puts its middle point on the straight edge. The
    // contour therefore has seven points whatever the type.
    TipDepths(frameType, p.Offset, a, c);
    Emit(state, points, b.left, b.bottom);
    Emit(state, points, b.right, b.bottom);
    Emit(state, points, b.right + c, b.middle);
    Emit(state, points, b.right, b.top);
    Emit(state, points, b.left, b.top);
    Emit(state, points, b.left - a, b.middle);
    Emit(state, points, b.left, b.bottom);
}

void RkKRiFrame::ObroundContour(PointList& points, RkKGraphicState& state, const RkKRiFrameParam& p) const {
    if (Circular) {
        const CircularObround o = ObroundAround(*this);
        // Kept in double, while the edges in o were rounded to float.
        const double cy = Centre.y;
        Emit(state, points, o.xl, o.yb);
        Emit(state, points, o.xr, o.yb);
        // The arguments are the centre, the start and the end. The right end runs upwards and the
        // left end downwards, so that the whole outline keeps one counter-clockwise direction.
        AppendArc(state, points, Point2(o.xr, cy), Point2(o.xr, o.yb), Point2(o.xr, o.yt), 10.0f);
        Emit(state, points, o.xr, o.yt);
        Emit(state, points, o.xl, o.yt);
        AppendArc(state, points, Point2(o.xl, cy), Point2(o.xl, o.yt), Point2(o.xl, o.yb), 10.0f);
        return;
    }
    const ShapeBox b = BoxOf(*this, p);
    float rl = 0.0f;
    float rr = 0.0f;
    EndRadii(frameType, p.Height, rl, rr);
    // A straight left end: the arc's centre is its start, which repeats it.
    const float leftCentre = rl == 0.0f ? p.Height : rl;
    Emit(state, points, b.left, b.bottom);
    Emit(state, points, b.right, b.bottom);
    // A straight right end works without a substitute: rr 0 puts the arc's centre on the bottom
    // right corner, which is also its start. The left arc starts at the top instead, which is why
    // its centre needs leftCentre.
    AppendArc(state, points, Point2(b.right, b.bottom + rr), Point2(b.right, b.bottom), Point2(b.right, b.top),
              10.0f);
    Emit(state, points, b.right, b.top);
    Emit(state, points, b.left, b.top);
    // This arc ends at the bottom left corner where the outline began, which is what closes it.
    AppendArc(state, points, Point2(b.left, b.bottom + leftCentre), Point2(b.left, b.top),
              Point2(b.left, b.bottom), 10.0f);
}

void RkKRiFrame::CircleContour(PointList& points, BreakList& breaks, RkKGraphicState& state,
                               const RkKRiFrameParam& p) const {
    const Point2 q = ShapeCentre();
    AppendCircle(state, points, Point3(q.x, q.y, 0.0), p.Radius, 30);
    // These types carry a horizontal diameter, appended to the same piece as the circle.
    if (frameType == 4 || frameType == 54 || frameType == 73) {
        Emit(state, points, q.x + p.Radius, q.y);
        Emit(state, points, q.x - p.Radius, q.y);
    }
    if (frameType == 73) {
        // Without the break the left end of the horizontal diameter would be joined to the top of
        // the vertical one by a slanted line.
        Break(points, breaks);
        Emit(state, points, q.x, q.y + p.Radius);
        Emit(state, points, q.x, q.y - p.Radius);
    }
}

void RkKRiFrame::SquareContour(PointList& points, BreakList& breaks, RkKGraphicState& state,
                               const RkKRiFrameParam& p) const {
    const Point2 q = ShapeCentre();
    // The distance from the centre to a corner, half the diagonal: Length 10 gives 7.071 and
    // corners 5 away on each axis. A circular frame takes its Radius as that distance, so the
    // square fits inside the circle.
    const float rho = Circular ? Radius : p.Length * 0.7071f;
    static constexpr double kCorners[5] = {0.7853981633974483, 2.356194490192345, 3.9269908169872414,
                                           5.497787143782138, 0.7853981633974483};
    for (const double t : kCorners) {
        Emit(state, points, q.x + rho * std::cos(t), q.y + rho * std::sin(t));
    }
    if (frameType == 72) {
        // Half the side length, so that the line ends on the left and right edges and not at the
        // corner distance. For a circular frame of radius 10 it is 7.07.
        const double s = Circular ? rho * 0.7071067811865476 : p.Length / 2.0f;
        Break(points, breaks);
        Emit(state, points, q.x - s, q.y);
        Emit(state, points, q.x + s, q.y);
    }
}

void RkKRiFrame::DiamondContour(PointList& points, RkKGraphicState& state, const RkKRiFrameParam& p) const {
    const Point2 q = ShapeCentre();
    // The vertices lie on the axes through the centre, so the size is half the diagonal. It comes
    // from Length alone; Height has no effect on this shape.
    const float rho = Circular ? Radius : p.Length / 2.0f;
    static constexpr double kVertices[5] = {1.5707963267948966, 3.141592653589793, 4.71238898038469,
                                            6.283185307179586, 1.5707963267948966};
    for (const double t : kVertices) {
        Emit(state, points, q.x + rho * std::cos(t), q.y + rho * std::sin(t));
    }
}

void RkKRiFrame::TriangleContour(PointList& points, RkKGraphicState& state, const RkKRiFrameParam& p) const {
    const Point2 q = ShapeCentre();
    // The centre of an equilateral triangle lies two thirds of the height below the apex. With
    // Height 9 the apex is 6 above the centre and the base 3 below it.
    const float rho = Circular ? Radius : p.Height * 2.0f / 3.0f;
    static constexpr double kUp[4] = {1.5707963267948966, 3.6651914291880923, 5.759586531581287,
                                      1.5707963267948966};
    static constexpr double kDown[4] = {0.5235987755982988, 2.6179938779914944, 4.71238898038469,
                                        0.5235987755982988};
    // The two tables are mirror images in the horizontal axis; 74 is the one type that points
    // down.
    const double* angles = frameType == 74 ? kDown : kUp;
    for (int i = 0; i < 4; ++i) {
        Emit(state, points, q.x + rho * std::cos(angles[i]), q.y + rho * std::sin(angles[i]));
    }
}

void RkKRiFrame::EllipseContour(PointList& points, RkKGraphicState& state, const RkKRiFrameParam& p) const {
    const Point2 q = ShapeCentre();
    AppendEllipse(state, points, Point3(q.x, q.y, 0.0), p.Length / 2.0f, p.Height / 2.0f, 30);
}

void RkKRiFrame::OctagonContour(PointList& points, RkKGraphicState& state, const RkKRiFrameParam& p) const {
    const Point2 q = ShapeCentre();
    // The corner distance is a little larger than p.Radius: 10 gives about 10.54, and the flat
    // sides then lie about 9.74 from the centre. OctagonAnchor repeats this formula, so the two
    // must change together.
    const float third = 0.333f * p.Radius;
    const float rho = Circular ? Radius : std::sqrt(p.Radius * p.Radius + third * third);
    for (int k = 0; k <= 8; ++k) {
        // Starting at 22.5 degrees turns flat sides to the top, bottom, left and right. The
        // remainder makes the ninth point use exactly the angle of the first, so the outline
        // closes without a rounding gap.
        const double t = 0.39269908169872414 + (k % 8) * 0.7853981633974483;
        Emit(state, points, q.x + rho * std::cos(t), q.y + rho * std::sin(t));
    }
}

void RkKRiFrame::RhombusContour(PointList& points, RkKGraphicState& state, const RkKRiFrameParam& p) const {
    const ShapeBox b = BoxOf(*this, p);
    const float a = p.Length / 2.0f;
    const float h = p.Height / 2.0f;
    // Half-length and half-height are applied separately, so unlike the diamond this shape can be
    // wider than it is high.
    Emit(state, points, b.centreX, b.middle + h);
    Emit(state, points, b.centreX - a, b.middle);
    Emit(state, points, b.centreX, b.middle - h);
    Emit(state, points, b.centreX + a, b.middle);
    Emit(state, points, b.centreX, b.middle + h);
}

void RkKRiFrame::ParallelogramContour(PointList& points, RkKGraphicState& state, const RkKRiFrameParam& p) const {
    const ShapeBox b = BoxOf(*this, p);
    // The bottom edge is extended to the left and the top edge to the right, so both have length
    // Length + Offset. With left 0, right 10 and Offset 2 the bottom runs from -2 to 10 and the
    // top from 0 to 12.
    Emit(state, points, b.left - p.Offset, b.bottom);
    Emit(state, points, b.right, b.bottom);
    Emit(state, points, b.right + p.Offset, b.top);
    Emit(state, points, b.left, b.top);
    Emit(state, points, b.left - p.Offset, b.bottom);
}

// Sized by the frame's own Centre and Radius and not by computed parameters, so the text box has
// no influence on it.
void RkKRiFrame::HexagonContour(PointList& points, RkKGraphicState& state) const {
    const double r = Radius;
    // Step 6 comes back to the first vertex and step 7 runs on to the second. The point after the
    // loop returns along that same edge to the right vertex, where the diameter of type 76 starts.
    for (int k = 0; k <= 7; ++k) {
        const double t = k * 60.0 * kDegreesToRadians;
        Emit(state, points, Centre.x + r * std::cos(t), Centre.y + r * std::sin(t));
    }
    Emit(state, points, Centre.x + r, Centre.y);
    if (frameType == 76) {
        Emit(state, points, Centre.x - r, Centre.y);
    }
}

void RkKRiFrame::DoubleCircleContour(PointList& points, BreakList& breaks, RkKGraphicState& state,
                                     const RkKRiFrameParam& p) const {
    const Point2 q = ShapeCentre();
    AppendCircle(state, points, Point3(q.x, q.y, 0.0), p.Radius, 30);
    // Keeps the inner circle from being joined to the outer one by a line.
    Break(points, breaks);
    AppendCircle(state, points, Point3(q.x, q.y, 0.0), p.Radius + p.Offset, 30);
}

// Four pieces separated by three breaks: the circle, a stem to its left, a small ellipse at the
// stem's far end and a bent stroke rising from the ellipse. Every measure is a multiple of the
// radius, so the symbol scales as a whole.
void RkKRiFrame::FlaggedCircleContour(PointList& points, BreakList& breaks, RkKGraphicState& state,
                                      const RkKRiFrameParam& p) const {
    const Point2 q = ShapeCentre();
    const float r = p.Radius;
    AppendCircle(state, points, Point3(q.x, q.y, 0.0), r, 30);
    Break(points, breaks);
    Emit(state, points, q.x - r, q.y);
    Emit(state, points, q.x - 3.0f * r, q.y);
    Break(points, breaks);
    // The centre is raised by the ellipse's own vertical radius, so its lowest point touches the
    // end of the stem.
    const Point3 e(q.x - 3.0f * r, q.y + 0.25f * r, 0.0);
    AppendEllipse(state, points, e, 0.3f * r, 0.25f * r, 30);
    Break(points, breaks);
    // This is 50 degrees. For radius 10 around the origin the stroke starts at (-27, 2.5) on the
    // ellipse's right side, rises to (-20.14, 15.32) and ends level at (-17.14, 15.32).
    const double flag = 0.8726646259971648;
    const double fx = e.x + 2.0f * r * std::cos(flag);
    const double fy = q.y + 2.0f * r * std::sin(flag);
    Emit(state, points, e.x + 0.3f * r, e.y);
    Emit(state, points, fx - 0.3f * r, fy);
    Emit(state, points, fx, fy);
}

bool RkKRiFrame::RectangleAnchor(RkKGraphicState& state, std::int32_t code, Point3& out,
                                 const RkKRiFrameParam& p) const {
    return BoxAnchor(state, code, out, BoxOf(*this, p), 0.0f, 0.0f);
}

bool RkKRiFrame::PointedBoxAnchor(RkKGraphicState& state, std::int32_t code, Point3& out,
                                  const RkKRiFrameParam& p) const {
    float a = 0.0f;
    float c = 0.0f;
    // Using the contour's own tip depths puts codes 10 and 12 exactly on the points of the
    // outline, or on the straight edge where there is no tip.
    TipDepths(frameType, p.Offset, a, c);
    return BoxAnchor(state, code, out, BoxOf(*this, p), a, c);
}

bool RkKRiFrame::ObroundAnchor(RkKGraphicState& state, std::int32_t code, Point3& out,
                               const RkKRiFrameParam& p) const {
    if (!Circular) {
        float rl = 0.0f;
        float rr = 0.0f;
        EndRadii(frameType, p.Height, rl, rr);
        // The round ends lie outside the box, so their radii serve as tip depths: the side anchors
        // land on the outermost points of the arcs.
        return BoxAnchor(state, code, out, BoxOf(*this, p), rl, rr);
    }
    const CircularObround o = ObroundAround(*this);
    const double cx = Centre.x;
    const double cy = Centre.y;
    // Half the straight width plus the end radius when HalfHeight is set. Radius 3 with HalfHeight
    // 2 gives about 3.998. Otherwise Radius itself is used, which the contour reaches to within a
    // thousandth.
    const double e = HalfHeight != -1.0f ? (o.xr - o.xl) / 2.0f + HalfHeight : Radius;
    switch (code) {
    case 0:
        return Set(state, out, o.xl, o.yt);
    case 1:
        return Set(state, out, cx, o.yt);
    case 2:
        return Set(state, out, o.xr, o.yt);
    case 10:
        return Set(state, out, cx - e, cy);
    case 12:
        return Set(state, out, cx + e, cy);
    case 20:
        return Set(state, out, o.xl, o.yb);
    case 21:
        return Set(state, out, cx, o.yb);
    case 22:
        return Set(state, out, o.xr, o.yb);
    default:
        return false;
    }
}

bool RkKRiFrame::CircleAnchor(RkKGraphicState& state, std::int32_t code, Point3& out,
                              const RkKRiFrameParam& p) const {
    return GridPoint(state, code, out, ShapeCentre(), p.Radius, p.Radius);
}

bool RkKRiFrame::SquareAnchor(RkKGraphicState& state, std::int32_t code, Point3& out,
                              const RkKRiFrameParam& p) const {
    float degrees = 0.0f;
    if (!GridAngle(code, degrees)) {
        return false;
    }
    const Point2 q = ShapeCentre();
    const float rho = Circular ? Radius : p.Length * 0.7071f;
    // The corner codes 0, 2, 20 and 22 are finished here, since their grid angles point straight
    // at the corners.
    float dx = rho * Cos(degrees);
    float dy = rho * Sin(degrees);
    // Edge midpoints: the corner radius cut down to the half side.
    if (code == 1) {
        // For Length 10 the radius 7.071 times 0.7071 gives 5, the distance from the centre to the
        // side.
        dy *= std::fabs(Sin(45.0f));
    } else if (code == 21) {
        dy *= std::fabs(Sin(-45.0f));
    } else if (code == 10) {
        dx *= std::fabs(Cos(135.0f));
    } else if (code == 12) {
        dx *= std::fabs(Cos(45.0f));
    }
    return Set(state, out, q.x + dx, q.y + dy);
}

bool RkKRiFrame::DiamondAnchor(RkKGraphicState& state, std::int32_t code, Point3& out,
                               const RkKRiFrameParam& p) const {
    const Point2 q = ShapeCentre();
    // These four codes point along the axes, where the diamond has its vertices, so the full
    // vertex distance applies.
    if (code == 1 || code == 10 || code == 12 || code == 21) {
        const float rho = Circular ? Radius : p.Length / 2.0f;
        return GridPoint(state, code, out, q, rho, rho);
    }
    const float k = p.Length / 4.0f * 0.7071f;
    return GridPoint(state, code, out, q, k, k);
}

bool RkKRiFrame::TriangleAnchor(RkKGraphicState& state, std::int32_t code, Point3& out,
                                const RkKRiFrameParam& p) const {
    const Point2 q = ShapeCentre();
    const double rho = Circular ? Radius : 0.666 * p.Height;
    const float outer = static_cast<float>(rho);
    // In an equilateral triangle the middle of a side is half as far from the centre as a vertex
    // is.
    const float inner = outer / 2.0f;
    double degrees = 0.0;
    float r = 0.0f;
    // Pointing down, the vertices are at 30, 150 and 270 degrees, so the bottom codes 20, 21 and
    // 22 share the lower apex and code 1 is the middle of the top side.
    if (frameType == 74) {
        switch (code) {
        case 0:
            degrees = 150.0, r = outer;
            break;
        case 1:
            degrees = 90.0, r = inner;
            break;
        case 2:
            degrees = 30.0, r = outer;
            break;
        case 10:
            degrees = 210.0, r = inner;
            break;
        case 12:
            degrees = 330.0, r = inner;
            break;
        case 20:
        case 21:
        case 22:
            degrees = 270.0, r = outer;
            break;
        default:
            return false;
        }
    } else {
        // Pointing up, the three top codes share the apex. Codes 10 and 12 are the middles of the
        // slanted sides and 21 the middle of the base.
        switch (code) {
        case 0:
        case 1:
        case 2:
            degrees = 90.0, r = outer;
            break;
        case 10:
            degrees = 150.0, r = inner;
            break;
        case 12:
            degrees = 30.0, r = inner;
            break;
        case 20:
            degrees = 210.0, r = outer;
            break;
        case 21:
            degrees = 270.0, r = inner;
            break;
        case 22:
            degrees = 330.0, r = outer;
            break;
        default:
            return false;
        }
    }
    const double t = degrees * kDegreesToRadians;
    return Set(state, out, q.x + r * std::cos(t), q.y + r * std::sin(t));
}

bool RkKRiFrame::EllipseAnchor(RkKGraphicState& state, std::int32_t code, Point3& out,
                               const RkKRiFrameParam& p) const {
    return GridPoint(state, code, out, ShapeCentre(), p.Length / 2.0f, p.Height / 2.0f);
}

bool RkKRiFrame::OctagonAnchor(RkKGraphicState& state, std::int32_t code, Point3& out,
                               const RkKRiFrameParam& p) const {
    const Point2 q = ShapeCentre();
    const float third = 0.333f * p.Radius;
    const float rho = Circular ? Radius : std::sqrt(p.Radius * p.Radius + third * third);
    // The sine of 67.5 degrees turns the corner distance into the distance to a side. The sides
    // face multiples of 45 degrees, so all eight grid codes land on side middles.
    const float apothem = rho * std::fabs(std::sin(1.1780972f));
    float degrees = 0.0f;
    if (!GridAngle(code, degrees)) {
        // A code outside the grid takes the right-hand anchor here, so unlike other shapes the
        // octagon always writes out.
        degrees = 0.0f;
    }
    return Set(state, out, q.x + apothem * Cos(degrees), q.y + apothem * Sin(degrees));
}

bool RkKRiFrame::RhombusAnchor(RkKGraphicState& state, std::int32_t code, Point3& out,
                               const RkKRiFrameParam& p) const {
    const ShapeBox b = BoxOf(*this, p);
    // The centre comes from the computed box, matching the contour, which uses the same centreX
    // and middle.
    const Point2 q(b.centreX, b.middle);
    float a = p.Length / 2.0f;
    float h = p.Height / 2.0f;
    if (code == 0 || code == 2 || code == 20 || code == 22) {
        a /= 2.0f;
        h /= 2.0f;
    }
    return GridPoint(state, code, out, q, a, h);
}

bool RkKRiFrame::ParallelogramAnchor(RkKGraphicState& state, std::int32_t code, Point3& out,
                                     const RkKRiFrameParam& p) const {
    const ShapeBox b = BoxOf(*this, p);
    const float o = p.Offset;
    switch (code) {
    case 0:
        return Set(state, out, b.left, b.top);
    case 1:
        // The middle of the top edge, which is longer than the box by the offset: with left 0,
        // Length 10 and Offset 2 it is 6. The bottom edge is shifted the other way, so code 21
        // gives 4.
        return Set(state, out, b.left + (p.Length + o) / 2.0f, b.top);
    case 2:
        return Set(state, out, b.right + o, b.top);
    case 10:
        return Set(state, out, b.left, b.middle);
    case 12:
        return Set(state, out, b.right, b.middle);
    case 20:
        return Set(state, out, b.left - o, b.bottom);
    case 21:
        return Set(state, out, b.left + p.Length / 2.0f - o / 2.0f, b.bottom);
    case 22:
        return Set(state, out, b.right, b.bottom);
    default:
        return false;
    }
}

bool RkKRiFrame::HexagonAnchor(RkKGraphicState& state, std::int32_t code, Point3& out) const {
    float degrees = 0.0f;
    // The corner codes use the vertex angles 60, 120, 240 and 300 instead of the grid's multiples
    // of 45. Code 12 shares the default, so an unknown code also gives the right vertex and the
    // method always answers true.
    switch (code) {
    case 0:
        degrees = 120.0f;
        break;
    case 1:
        degrees = 90.0f;
        break;
    case 2:
        degrees = 60.0f;
        break;
    case 10:
        degrees = 180.0f;
        break;
    case 20:
        degrees = 240.0f;
        break;
    case 21:
        degrees = 270.0f;
        break;
    case 22:
        degrees = 300.0f;
        break;
    default:
        degrees = 0.0f;
        break;
    }
    float dy = Radius * Sin(degrees);
    if (code == 1 || code == 21) {
        // Top and bottom are flat sides, nearer to the centre than the vertices: radius 10 gives
        // 8.66.
        dy *= std::fabs(Sin(60.0f));
    }
    return Set(state, out, Centre.x + Radius * Cos(degrees), Centre.y + dy);
}

bool RkKRiFrame::DoubleCircleAnchor(RkKGraphicState& state, std::int32_t code, Point3& out,
                                    const RkKRiFrameParam& p) const {
    // Leaders attach to the outer circle, whose radius is formed just as in the contour.
    const float r = p.Radius + p.Offset;
    return GridPoint(state, code, out, ShapeCentre(), r, r);
}

bool RkKRiFrame::FlaggedCircleAnchor(RkKGraphicState& state, std::int32_t code, Point3& out,
                                     const RkKRiFrameParam& p) const {
    const Point2 q = ShapeCentre();
    // The left codes share the far end of the stem and the right codes the circle's rightmost
    // point. Codes 1 and 21 have no anchor on this shape and leave out unchanged.
    switch (code) {
    case 0:
    case 10:
    case 20:
        return Set(state, out, q.x - 3.0f * p.Radius, q.y);
    case 2:
    case 12:
    case 22:
        return Set(state, out, q.x + p.Radius, q.y);
    default:
        return false;
    }
}
