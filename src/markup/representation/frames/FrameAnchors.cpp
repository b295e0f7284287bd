// Where leaders attach to a frame, the direction they leave it in, and the
// crossings of a line with its contour.
#include <algorithm>

#include "base/util/RkNumericHelpers.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/frames/FrameShapes.h"
#include "markup/representation/frames/RkKRiFrame.h"
#include "rkgeom/core/RkgVectorHelpers.h"

using palvex::detail::FrameShape;
using palvex::detail::FrameShapeOf;

// The codes read as a grid: the tens digit picks the row from top to bottom and the units digit
// the column from left to right, so 0 is the top left, 12 the middle of the right side and 21 the
// middle of the bottom. An invalid frame, code -1 or a code the shape has no anchor for leaves out
// as the caller passed it.
void RkKRiFrame::GetAnchorPoint(std::int32_t code, Point3& out, RkKGraphicState& state,
                                const RkMarkupTessParam& parameters) const {
    if (!IsValid()) {
        return;
    }
    // The shape builders place their points with the state's current matrix, so the placement has
    // to be pushed before they run. The pop at the end depends on this flag, which keeps the
    // matrix stack balanced for the caller.
    const bool pushed = PushPlacement(state, parameters);
    RkKRiFrameParam p;
    (void)ComputeShapeParameters(parameters, p);
    if (code == 11) {
        double x = 0.0;
        double y = 0.0;
        if (!Circular) {
            // The frame grows evenly around the text box, so its middle is the text box's own:
            // with BoxX 10, BoxWidth 4 and Length 8, left is 8 and x is 12.
            const float left = BoxX - (p.Length - BoxWidth) / 2.0f;
            const float bottom = BoxY - (p.Height - BoxHeight) / 2.0f;
            x = left + p.Length / 2.0f;
            y = bottom + p.Height / 2.0f;
        } else if (Placement.IsNull()) {
            // With a placement the placed origin is the frame's position.
            x = Centre.x;
            y = Centre.y;
        }
        const double* q = state.TransformPoint(x, y, 0.0);
        out = Point3(q[0], q[1], q[2]);
    } else if (code != -1) {
        switch (FrameShapeOf(frameType)) {
        case FrameShape::None:
            break;
        case FrameShape::Rectangle:
            (void)RectangleAnchor(state, code, out, p);
            break;
        case FrameShape::PointedBox:
            (void)PointedBoxAnchor(state, code, out, p);
            break;
        case FrameShape::Obround:
            (void)ObroundAnchor(state, code, out, p);
            break;
        case FrameShape::Circle:
            (void)CircleAnchor(state, code, out, p);
            break;
        case FrameShape::Square:
            (void)SquareAnchor(state, code, out, p);
            break;
        case FrameShape::Diamond:
            (void)DiamondAnchor(state, code, out, p);
            break;
        case FrameShape::Triangle:
            (void)TriangleAnchor(state, code, out, p);
            break;
        case FrameShape::Ellipse:
            (void)EllipseAnchor(state, code, out, p);
            break;
        case FrameShape::Octagon:
            (void)OctagonAnchor(state, code, out, p);
            break;
        case FrameShape::Rhombus:
            (void)RhombusAnchor(state, code, out, p);
            break;
        case FrameShape::Parallelogram:
            (void)ParallelogramAnchor(state, code, out, p);
            break;
        case FrameShape::Hexagon:
            (void)HexagonAnchor(state, code, out);
            break;
        case FrameShape::DoubleCircle:
            (void)DoubleCircleAnchor(state, code, out, p);
            break;
        case FrameShape::FlaggedCircle:
            (void)FlaggedCircleAnchor(state, code, out, p);
            break;
        }
    }
    if (pushed) {
        state.PopMatrix();
    }
}

namespace {

bool RoundDiagonals(std::uint32_t type) {
    switch (type) {
    case 3:
    case 4:
    case 5:
    case 11:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 53:
    case 54:
    case 55:
    case 61:
    case 65:
    case 66:
    case 67:
    case 68:
    case 69:
    case 73:
        return true;
    default:
        return false;
    }
}

// The leave direction of the type at the code; false leaves it unchanged.
bool LeaveDirection(std::uint32_t type, std::int32_t code, Point3& v) {
    // Codes 1, 10, 12 and 21 fall out of this switch and take the straight directions at the end
    // of the function.
    if (RoundDiagonals(type)) {
        switch (code) {
        case 0:
            v = Point3(-1, 1, 0);
            return true;
        case 2:
            v = Point3(1, 1, 0);
            return true;
        case 20:
            v = Point3(-1, -1, 0);
            return true;
        case 22:
            v = Point3(1, -1, 0);
            return true;
        default:
            break;
        }
    }
    if ((type == 6 || type == 56) && (code == 10 || code == 12)) {
        v = Point3(code == 10 ? -1 : 1, 1, 0);
        return true;
    }
    // Type 74 is the triangle that points down, so its slanted sides face down and outwards.
    if (type == 74 && (code == 10 || code == 12)) {
        v = Point3(code == 10 ? -1 : 1, -1, 0);
        return true;
    }
    switch (code) {
    case 0:
    case 10:
    case 20:
        v = Point3(-1, 0, 0);
        return true;
    case 1:
        v = Point3(0, 1, 0);
        return true;
    case 2:
    case 12:
    case 22:
        v = Point3(1, 0, 0);
        return true;
    case 21:
        v = Point3(0, -1, 0);
        return true;
    default:
        return false;
    }
}

}  // namespace

void RkKRiFrame::GetAnchorDirection(std::int32_t code, RkKGraphicState& state, const RkMarkupTessParam& parameters,
                                    Point3& direction) const {
    if (!IsValid()) {
        return;
    }
    const bool pushed = PushPlacement(state, parameters);
    (void)LeaveDirection(frameType, code, direction);
    const RkMatrix top(state.GetMatrix());
    // A code without a rule leaves direction as passed in, yet it still goes through the matrix.
    // Normalising comes last because a diagonal such as (1, 1, 0) has length 1.41 and the matrix
    // may scale.
    Matrix4TransformPoint(top, direction, direction, false);
    if (pushed) {
        state.PopMatrix();
    }
    (void)Vector3Normalize(direction);
}

// Works in the frame's plane with points written as from + t * d, where t is 0 at a and 1 at b.
// The answer is true once one contour edge is not parallel to the line, even when nothing is hit;
// out is replaced only when a crossing was found.
bool RkKRiFrame::IntersectSegment(const Point3& a, const Point3& b, PointList& out, RkKGraphicState& state,
                                  const RkMarkupTessParam& parameters, bool segmentOnly, bool filterPairs,
                                  bool allCrossings, bool applyPlacement) const {
    PointList points;
    BreakList breaks;
    BuildContour(points, breaks, state, parameters, applyPlacement);
    Point3 from = a;
    Point3 to = b;
    // The inverse brings the contour back into the plane, where the test can ignore z. The pivot
    // rotation is composed before inverting so that both are undone together. The end points
    // follow only with applyPlacement; otherwise they are taken as plane coordinates.
    if (!Placement.IsNull()) {
        RkMatrix m;
        PlacedMatrix(m, parameters, applyPlacement);
        if (hasPivot) {
            ComposePivotRotation(m);
        }
        (void)m.Invert();
        for (std::uint32_t i = 0; i < points.size; ++i) {
            points.data[i] = m * points.data[i];
        }
        if (applyPlacement) {
            from = m * from;
            to = m * to;
        }
    }
    const Point3 d(to.x - from.x, to.y - from.y, to.z - from.z);
    // A segment without length crosses nothing.
    if (d.x == 0.0 && d.y == 0.0) {
        return false;
    }
    bool found = false;
    RkgArray<double> crossings;
    // Writing the bound as i + 1 keeps an empty contour from wrapping the unsigned size below
    // zero.
    for (std::uint32_t i = 0; i + 1 < points.size; ++i) {
        const Point3& p = points.data[i];
        const Point3& q = points.data[i + 1];
        const double ex = q.x - p.x;
        const double ey = q.y - p.y;
        // Zero means the edge is parallel to the line. Skipping it also avoids dividing by zero
        // below.
        const double den = d.y * ex - d.x * ey;
        if (den == 0.0) {
            continue;
        }
        found = true;
        // t runs along the line and s along the edge. For from (0, 0), d (4, 0) and an edge from
        // (1, -1) to (1, 1), den is -8, t is 0.25 and s is 0.5, which gives the point (1, 0).
        const double t = (p.y * ex - p.x * ey + from.x * ey - from.y * ex) / den;
        const double s = (from.y * d.x - from.x * d.y + p.x * d.y - p.y * d.x) / (ey * d.x - ex * d.y);
        const bool onEdge = s >= -1e-12 && s <= 1.0;
        // Without segmentOnly the line runs on past b, but it never reaches back before a.
        const bool onLine = segmentOnly ? (t >= -1e-12 && t <= 1.0) : t >= -1e-12;
        if (onEdge && onLine) {
            crossings.Append(t);
        }
    }
    if (!found || crossings.size == 0) {
        return found;
    }
    // Sorting puts the crossing nearest to a first, which is the one returned when neither flag
    // asks for more. The filter also needs it, since it compares neighbours only.
    std::sort(crossings.data, crossings.data + crossings.size);
    std::uint32_t count = 1;
    if (filterPairs) {
        FilterCrossingParameters(crossings, false, true);
        count = crossings.size;
    } else if (allCrossings) {
        count = crossings.size;
    }
    out.SetCapacity(0);
    if (count > 0) {
        out.Reserve(count);
    }
    RkMatrix placed;
    const bool place = !Placement.IsNull();
    if (place) {
        // The crossings were computed in the plane, so they are placed again here, always with the
        // full placement whatever applyPlacement says.
        PlacedMatrix(placed, parameters, true);
        if (hasPivot) {
            ComposePivotRotation(placed);
        }
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const double t = crossings.data[i];
        Point3 point(from.x + t * d.x, from.y + t * d.y, from.z + t * d.z);
        if (place) {
            point = placed * point;
        }
        out.Append(point);
    }
    return found;
}

std::int32_t CompareDoublesAscending(const double* a, const double* b) noexcept { return *a < *b ? -1 : 1; }

// Expects ascending values and drops pairs of equal ones, as left by a line through a vertex
// shared by two edges. With keepLone off and appendEnd on, {0.25} becomes {0.25, 1.0}, while {0.3,
// 0.3} becomes {1.0}.
void FilterCrossingParameters(RkgArray<double>& parameters, bool keepLone, bool appendEnd) {
    if (appendEnd) {
        parameters.Append(1.0);
    }
    const std::uint32_t n = parameters.size;
    if (n == 0) {
        return;
    }
    if (n == 1) {
        if (!keepLone) {
            parameters.SetCapacity(0);
        }
        return;
    }
    if (n == 2 && parameters.data[0] == 1.0 && parameters.data[1] == 1.0) {
        parameters.SetCapacity(0);
        if (keepLone) {
            parameters.Append(1.0);
        }
        return;
    }
    RkgArray<double> kept;
    std::uint32_t i = 0;
    while (i + 1 < n) {
        if (AreDoublesEqual(parameters.data[i], parameters.data[i + 1])) {
            if (parameters.data[i] == 1.0) {
                kept.Append(1.0);
            }
            i += 2;
        } else {
            kept.Append(parameters.data[i]);
            i += 1;
        }
    }
    // The loop copies a value only while it has a successor, so a closing 1.0 without an equal
    // neighbour is still absent from kept and is put back here.
    if (kept.size % 2 == 0 && parameters.data[n - 1] == 1.0 && keepLone) {
        kept.Append(1.0);
    } else if (appendEnd) {
        kept.Append(1.0);
    }
    parameters = kept;
    if (kept.size == 0) {
        parameters.SetCapacity(0);
    }
}
