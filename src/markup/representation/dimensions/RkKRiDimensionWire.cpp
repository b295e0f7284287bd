/*
 * Collects the plane points of a dimension's wire, moves its ends for a gap or an overshoot, and
 * writes it as polylines placed by the graphic state. The points must be added before the ends are
 * moved, and both must happen before drawing. An optional attach point in model space is joined to
 * the first point by a connector. The radius variant reads its points by index: depending on the
 * layout it draws an arc in place of the line, an arc along with it, or just the line.
 */
#include "markup/representation/dimensions/RkKRiDimensionWire.h"

#include <cmath>

#include "geometry/RkMatrix.h"
#include "markup/RkMarkupTessData.h"
#include "markup/representation/DrawingPrimitives.h"
#include "markup/representation/RkKGraphicState.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// Serves both as the distance below which two points coincide and as the size below which a shift
// counts as zero.
constexpr double kTolerance = 1e-12;
// Arc steps of the extension arcs, in degrees.
constexpr double kArcStep = 2.0;

bool WithinTolerance(const Point2& a, const Point2& b) {
    return std::hypot(a.x - b.x, a.y - b.y) < kTolerance;
}

// Fewer than two points make no line, so no empty polyline is opened. Each transformed point is
// copied at once, so the returned pointer need not outlast the next call.
void DrawPointList(RkMarkupTessData& buffer, RkKGraphicState& state, const AlignedPoint2Array& points) {
    if (points.Size() < 2) {
        return;
    }
    buffer.BeginPolyLine();
    for (std::uint32_t i = 0; i < points.Size(); ++i) {
        const double* placed = state.TransformPoint(points[i].x, points[i].y, 0.0);
        buffer.AddPolyLinePoint(Point3(placed[0], placed[1], placed[2]));
    }
    buffer.EndPolyLine();
}

// Moves the point at `moved` by d along the unit vector from `from` to `to`.
void MoveAlong(AlignedPoint2Array& points, std::uint32_t moved, std::uint32_t from, std::uint32_t to, float d) {
    // The direction is taken before the point moves. If both points coincide it stays zero and
    // nothing moves.
    Point2 u(points[to].x - points[from].x, points[to].y - points[from].y);
    Vector2NormalizeIfNonZero(u);
    points[moved].x += static_cast<double>(d) * u.x;
    points[moved].y += static_cast<double>(d) * u.y;
}

// Positive when w lies counter-clockwise of v: (1, 0) and (0, 1) give 1. The radius wire uses the
// sign to choose the direction of turning.
double Cross(const Point2& v, const Point2& w) { return v.x * w.y - v.y * w.x; }

// The point of the circle about c at angle a (radians).
Point2 OnCircle(const Point2& c, double r, double a) { return Point2(c.x + r * std::cos(a), c.y + r * std::sin(a)); }

}  // namespace

RkKRiDimensionWire::RkKRiDimensionWire(const RkKRiDimensionWire& other)
    : RkMemoryManageableObject(other),
      points(other.points),
      attachPoint(other.attachPoint),
      hasAttachPoint(other.hasAttachPoint),
      visible(other.visible) {}

RkKRiDimensionWire& RkKRiDimensionWire::operator=(const RkKRiDimensionWire& other) {
    if (&other == this) {
        return *this;
    }
    RkMemoryManageableObject::operator=(other);
    points = other.points;
    hasAttachPoint = other.hasAttachPoint;
    attachPoint = other.attachPoint;
    visible = other.visible;
    return *this;
}

RkKRiDimensionWire::~RkKRiDimensionWire() = default;

// Answers 0 when the point coincides with the last one and is dropped, and 1 when it is added.
// Only the last point is compared, so a wire may return to an earlier point. Dropping repeats
// keeps a usable direction at the ends for the gap and the overshoot.
std::int32_t RkKRiDimensionWire::AddPoint(const Point2& point) {
    if (points.Size() != 0 && WithinTolerance(point, points[points.Size() - 1])) {
        return 0;
    }
    points.Append(point);
    return 1;
}

std::int32_t RkKRiDimensionWire::AddArcPoint(const Point2& point) {
    if (arcPoints.Size() != 0 && WithinTolerance(point, arcPoints[arcPoints.Size() - 1])) {
        return 0;
    }
    arcPoints.Append(point);
    return 1;
}

// A positive gap shortens the wire at its start: from (0, 0) to (10, 0) a gap of 2 moves the first
// point to (2, 0). A negative one lengthens it.
void RkKRiDimensionWire::ApplyGap(float d) {
    if (std::fabs(d) < kTolerance || points.Size() < 2) {
        return;
    }
    MoveAlong(points, 0, 0, 1, d);
}

// Works on the last segment only and lengthens it for a positive value: an end at (10, 0) reached
// from (0, 0) moves to (12, 0) for 2.
void RkKRiDimensionWire::ApplyOvershoot(float d) {
    if (std::fabs(d) < kTolerance || points.Size() < 2) {
        return;
    }
    const std::uint32_t last = points.Size() - 1;
    MoveAlong(points, last, last - 1, last, d);
}

void RkKRiDimensionWire::DrawConnector(RkMarkupTessData& buffer, const RkMarkupTessParam&, RkKGraphicState& state,
                                       const RkMatrix& placement) const {
    if (hasAttachPoint == 0 || points.Size() == 0) {
        return;
    }
    // The state places every point by the placement; the attach point is
    // in model coordinates, so it goes in through the inverse.
    RkMatrix inverse;
    // If the placement cannot be inverted, a default matrix takes the place of whatever the failed
    // call left behind.
    if (!inverse.Inverse(placement)) {
        inverse = RkMatrix();
    }
    // The z of the result is kept, because the attach point need not lie in the dimension's plane.
    const Point3 q = inverse * attachPoint;
    buffer.BeginPolyLine();
    const double* a = state.TransformPoint(points[0].x, points[0].y, 0.0);
    buffer.AddPolyLinePoint(Point3(a[0], a[1], a[2]));
    const double* b = state.TransformPoint(q.x, q.y, q.z);
    buffer.AddPolyLinePoint(Point3(b[0], b[1], b[2]));
    buffer.EndPolyLine();
}

void RkKRiDimensionWire::Draw(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state,
                              const RkMatrix& placement) const {
    if (visible == 0) {
        return;
    }
    // The line needs two points but the connector only one, so a wire with a single point still
    // shows its connector.
    DrawPointList(buffer, state, points);
    DrawConnector(buffer, parameters, state, placement);
}

RkKRiDimensionWireRadius::~RkKRiDimensionWireRadius() = default;

// Unlike the base class this keeps coincident points. The layouts read points by index, and a
// dropped point would shift the meaning of those after it.
std::int32_t RkKRiDimensionWireRadius::AddPoint(const Point2& point) {
    points.Append(point);
    return 1;
}

std::int32_t RkKRiDimensionWireRadius::AddArcPoint(const Point2& point) {
    arcPoints.Append(point);
    return 1;
}

void RkKRiDimensionWireRadius::ApplyGap(float d) {
    if (std::fabs(d) < kTolerance) {
        return;
    }
    if (!IsShortLayout()) {
        RkKRiDimensionWire::ApplyGap(d);
        return;
    }
    // In the short layout arcPoints[0] is the centre, arcPoints[1] one end of the arc and
    // points[0] the other. The gap turns the arcPoints[1] end towards points[0].
    const Point2 c = arcPoints[0];
    Point2& end = arcPoints[1];
    const Point2 v(end.x - c.x, end.y - c.y);
    const Point2 w(points[0].x - c.x, points[0].y - c.y);
    // The shift is a length along the arc, so it is divided by the radius to get an angle: a gap
    // of 1 at radius 10 turns the end by 0.1 radians.
    const double r = std::hypot(v.x, v.y);
    // A centre on the end turns by d radians and stays at the centre.
    const double delta = d / (r < kTolerance ? 1.0 : r);
    const double a = std::atan2(v.y, v.x);
    end = OnCircle(c, r, Cross(v, w) >= 0.0 ? a + delta : a - delta);
}

void RkKRiDimensionWireRadius::ApplyOvershoot(float d) {
    if (std::fabs(d) < kTolerance) {
        return;
    }
    if (!IsShortLayout()) {
        RkKRiDimensionWire::ApplyOvershoot(d);
        return;
    }
    const Point2 c = arcPoints[0];
    Point2& start = points[0];
    const Point2 v(arcPoints[1].x - c.x, arcPoints[1].y - c.y);
    const Point2 w(start.x - c.x, start.y - c.y);
    const double r = std::hypot(v.x, v.y);
    const double delta = d / (r < kTolerance ? 1.0 : r);
    const double a = std::atan2(w.y, w.x);
    // The point turns away from the other end, which lengthens the arc. It is placed at the radius
    // of arcPoints[1], so both ends lie on one circle afterwards.
    start = OnCircle(c, r, Cross(v, w) >= 0.0 ? a + delta : a - delta);
}

void RkKRiDimensionWireRadius::Draw(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters,
                                    RkKGraphicState& state, const RkMatrix& placement) const {
    if (visible == 0) {
        return;
    }
    if (IsLongLayout()) {
        const Point2& p0 = arcPoints[0];
        const Point2& p1 = arcPoints[1];
        const Point2& c = arcPoints[2];
        const Point2 v(p1.x - c.x, p1.y - c.y);
        const Point2 w(p0.x - c.x, p0.y - c.y);
        // The order of the ends is chosen so that the arc runs counter-clockwise from the first to
        // the second and takes the shorter way round.
        if (Cross(v, w) >= 0.0) {
            DrawArc2d(buffer, state, c, p1, p0, true, false, kArcStep);
        } else {
            DrawArc2d(buffer, state, c, p0, p1, true, false, kArcStep);
        }
        // In the long layout the straight points and the connector are drawn in addition to the
        // arc.
        RkKRiDimensionWire::Draw(buffer, parameters, state, placement);
        return;
    }
    if (IsShortLayout()) {
        const Point2& c = arcPoints[0];
        const Point2& end = arcPoints[1];
        const Point2& start = points[0];
        const Point2 v(end.x - c.x, end.y - c.y);
        const Point2 w(start.x - c.x, start.y - c.y);
        if (Cross(v, w) >= 0.0) {
            DrawArc2d(buffer, state, c, end, start, true, false, kArcStep);
        } else {
            DrawArc2d(buffer, state, c, start, end, true, false, kArcStep);
        }
        // Only the connector follows here, since points[0] is already an end of the arc and there
        // is no straight part to draw.
        DrawConnector(buffer, parameters, state, placement);
        return;
    }
    RkKRiDimensionWire::Draw(buffer, parameters, state, placement);
}
