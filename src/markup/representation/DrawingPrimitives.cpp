/*
 * Turns arcs, polylines, circles and cones into polyline, polygon and triangle entries of the
 * tessellation buffer. Points are computed in the local frame and then pass through Placed, which
 * applies the state's top matrix, so the caller sets up that matrix first. The matrix stack is
 * left as it was, but the state's current point becomes the last point placed. No colour is
 * written here; it has to be in the buffer before the call.
 */
#include "markup/representation/DrawingPrimitives.h"

#include <cmath>

#include "base/util/RoundToInt.h"
#include "geometry/RkMatrix.h"
#include "markup/RkMarkupTessData.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/SessionLineStyles.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

constexpr double kFullTurn = 6.283185307179586;

// The state answers with one array that its next call overwrites, so the three values are copied
// out at once. That lets DrawCone hold several placed points side by side.
Point3 Placed(RkKGraphicState& state, double x, double y, double z) {
    const double* q = state.TransformPoint(x, y, z);
    return Point3(q[0], q[1], q[2]);
}

// (r, 0, 0) turned about Z: degrees or radians.
Point3 Turned(double r, double angle, bool degrees) {
    // A radius of 2 turned by 90 degrees gives about (0, 2, 0).
    RkMatrix rotation;
    Matrix4Identity(rotation);
    rotation.RotationFromAngles(0.0, 0.0, angle, degrees);
    return rotation * Point3(r, 0.0, 0.0);
}

// Sends the same points either to a polyline or to a filled polygon. The constructor opens the
// entry, but no destructor closes it: End has to be called once after the last point.
class Outline {
public:
    Outline(RkMarkupTessData& target, bool polyline) : buffer(target), line(polyline) {
        if (line) {
            buffer.BeginPolyLine();
        } else {
            buffer.BeginPolygon();
        }
    }
    void Add(const Point3& p) {
        if (line) {
            buffer.AddPolyLinePoint(p);
        } else {
            buffer.AddPolygonPoint(p);
        }
    }
    void End() {
        if (line) {
            buffer.EndPolyLine();
        } else {
            buffer.EndPolygon();
        }
    }

private:
    RkMarkupTessData& buffer;
    bool line;
};

// Writes a polyline of its own for two points, which is why DrawCone counts one entry per call.
void Segment(RkMarkupTessData& buffer, RkKGraphicState& state, const Point3& a, const Point3& b) {
    buffer.BeginPolyLine();
    buffer.AddPolyLinePoint(Placed(state, a.x, a.y, a.z));
    buffer.AddPolyLinePoint(Placed(state, b.x, b.y, b.z));
    buffer.EndPolyLine();
}

}  // namespace

void DrawArc2d(RkMarkupTessData& buffer, RkKGraphicState& state, const Point2& centre, const Point2& start,
               const Point2& end, bool outline, bool throughCentre, double step) {
    // A step that cannot advance would never end the arc.
    if (!(step > 0.0) || !std::isfinite(step)) {
        step = 10.0;
    }
    const double a0 = Vector2AngleDegrees(Point2(start.x - centre.x, start.y - centre.y));
    double a1 = Vector2AngleDegrees(Point2(end.x - centre.x, end.y - centre.y));
    // Keeps the sweep positive: a start at 90 degrees and an end at 0 give a1 = 360 and a sweep of
    // 270. Equal angles become a full turn.
    if (a1 <= a0) {
        a1 += 360.0;
    }
    const double dx = start.x - centre.x;
    const double dy = start.y - centre.y;
    // The start alone sets the radius. The end gives its angle and is later written exactly where
    // the caller put it.
    const double r = std::sqrt(dx * dx + dy * dy);
    const std::int32_t count = RoundToInt((a1 - a0) / step);
    Outline entry(buffer, outline);
    if (throughCentre) {
        entry.Add(Placed(state, centre.x, centre.y, 0.0));
    }
    // Written as given, free of the rounding of the turned points; k = 0 then adds the same place
    // once more.
    entry.Add(Placed(state, start.x, start.y, 0.0));
    for (std::int32_t k = 0; k <= count; ++k) {
        const double angle = a0 + k * step;
        // Rounding the count can give one step too many. For a sweep of 97 and a step of 10, a
        // count of 10 would reach 100, so the loop stops after 90 and the exact end follows.
        if (angle > a1) {
            break;
        }
        const Point3 v = Turned(r, angle, true);
        entry.Add(Placed(state, centre.x + v.x, centre.y + v.y, 0.0));
    }
    entry.Add(Placed(state, end.x, end.y, 0.0));
    if (throughCentre) {
        entry.Add(Placed(state, centre.x, centre.y, 0.0));
    }
    entry.End();
}

void DrawPolyline(RkMarkupTessData& buffer, RkKGraphicState& state, const RkgArray<Point2>& points) {
    if (points.size < 2) {
        return;
    }
    buffer.BeginPolyLine();
    for (std::uint32_t i = 0; i < points.size; ++i) {
        buffer.AddPolyLinePoint(Placed(state, points.data[i].x, points.data[i].y, 0.0));
    }
    buffer.EndPolyLine();
}

void DrawCircle(RkMarkupTessData& buffer, RkKGraphicState& state, double radius, std::int32_t segments,
                bool outline, bool dashed) {
    // The step divides by the count: no segment, no circle.
    if (segments < 1) {
        return;
    }
    const double step = kFullTurn / segments;
    // The stipple block has to enclose the whole entry, so it opens before Outline begins and
    // closes after End.
    if (dashed) {
        buffer.BeginLineStipple(palvex::detail::FindOrAddLongDashLineStyle());
    }
    Outline entry(buffer, outline);
    Point3 first;
    // With 12 segments i runs from 0 to 13: point 12 is back at the start and point 13 lies on
    // point 1. The stored first point is the fifteenth and closes the figure without the rounding
    // of a full turn.
    for (std::int32_t i = 0; i <= segments + 1; ++i) {
        const Point3 v = Turned(radius, i * step, false);
        const Point3 p = Placed(state, v.x, v.y, 0.0);
        if (i == 0) {
            first = p;
        }
        entry.Add(p);
    }
    entry.Add(first);
    entry.End();
    if (dashed) {
        buffer.EndLineStipple();
    }
}

void DrawCircle12(RkMarkupTessData& buffer, RkKGraphicState& state, double radius, bool outline) {
    DrawCircle(buffer, state, radius, 12, outline, false);
}

void DrawCircle30(RkMarkupTessData& buffer, RkKGraphicState& state, double radius, bool outline) {
    DrawCircle(buffer, state, radius, 30, outline, false);
}

void DrawDashedCircle30(RkMarkupTessData& buffer, RkKGraphicState& state, double radius) {
    DrawCircle(buffer, state, radius, 30, true, true);
}

std::int32_t DrawCone(RkMarkupTessData& buffer, RkKGraphicState& state, double baseRadius, double topRadius,
                      double height, std::int32_t segments, std::int32_t rings, std::int32_t mode) {
    // Both counts divide: none of either draws nothing.
    if (segments < 1 || rings < 1 || mode < 0 || mode > 2) {
        return 0;
    }
    // Both steps may be negative. From base 4 to top 1 in 3 rings the radius changes by -1 per
    // ring, giving 4, 3, 2 and 1.
    const double radiusStep = (topRadius - baseRadius) / rings;
    const double heightStep = height / rings;
    auto angleOf = [segments](std::int32_t j) { return kFullTurn * j / segments; };
    std::int32_t written = 0;
    if (mode == 0) {
        // One triangle entry holds all the bands. Only the side surface is written, without end
        // discs: 12 segments and 2 rings give 2 x 12 x 2 = 48 triangles.
        buffer.BeginTriangles();
        for (std::int32_t k = 0; k < rings; ++k) {
            const double r0 = baseRadius + k * radiusStep;
            const double r1 = r0 + radiusStep;
            const double z0 = k * heightStep;
            const double z1 = z0 + heightStep;
            Point3 lower;
            Point3 upper;
            for (std::int32_t j = 0; j <= segments; ++j) {
                // The last step closes the band on the first point exactly.
                const double s = j == segments ? 0.0 : std::sin(angleOf(j));
                const double c = j == segments ? 1.0 : std::cos(angleOf(j));
                // Sine goes to x and cosine to y, so the points start on +Y and run clockwise seen
                // from +Z. With the vertex order below, triangles of a cone with positive height
                // and radii face outward; exchanging the two functions would turn them inward.
                const Point3 nextLower = Placed(state, r0 * s, r0 * c, z0);
                const Point3 nextUpper = Placed(state, r1 * s, r1 * c, z1);
                // The first pass only stores the starting edge; each later one joins its edge to
                // the stored one with two triangles.
                if (j > 0) {
                    buffer.AddTriangle(lower, upper, nextLower);
                    buffer.AddTriangle(upper, nextUpper, nextLower);
                    written += 2;
                }
                lower = nextLower;
                upper = nextUpper;
            }
        }
        buffer.EndTriangles();
        return written;
    }
    auto circle = [&](double r, double z) {
        for (std::int32_t j = 0; j < segments; ++j) {
            // The last segment goes back to index 0, so it ends on the very point where the first
            // began: 4 segments join 0-1, 1-2, 2-3 and 3-0.
            const std::int32_t next = j + 1 == segments ? 0 : j + 1;
            Segment(buffer, state, Point3(r * std::cos(angleOf(j)), r * std::sin(angleOf(j)), z),
                    Point3(r * std::cos(angleOf(next)), r * std::sin(angleOf(next)), z));
            ++written;
        }
    };
    // Mode 1 draws rings + 1 circles, so 12 segments and 2 rings give 36 polylines here and 12
    // generators below. Mode 2 gives 24 and 12; with a base radius of 0 it draws neither circle,
    // leaving the 12 generators.
    if (mode == 1) {
        for (std::int32_t k = 0; k <= rings; ++k) {
            circle(baseRadius + k * radiusStep, k * heightStep);
        }
    } else if (baseRadius != 0.0) {
        circle(baseRadius, 0.0);
        circle(topRadius, height);
    }
    // Each generator runs straight from base to top, whatever the number of rings.
    for (std::int32_t j = 0; j < segments; ++j) {
        const double c = std::cos(angleOf(j));
        const double s = std::sin(angleOf(j));
        Segment(buffer, state, Point3(baseRadius * c, baseRadius * s, 0.0), Point3(topRadius * c, topRadius * s, height));
        ++written;
    }
    return written;
}
