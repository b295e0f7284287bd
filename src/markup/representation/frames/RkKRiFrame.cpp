/*
 * Builds the outline of a frame as a point list with polyline breaks and writes it to a
 * tessellation buffer. Draw runs BuildContour on a graphic state of its own; that pushes the
 * placement, derives the shape parameters from the box or circle and the frame definitions, and
 * hands both to the builder of the shape. Draw then takes the collected points through the
 * caller's state. AppendEllipse and AppendArc sample curves into the same kind of point list,
 * already transformed by the state they are given. The size, union and corner methods work on the
 * stored fields alone.
 */
#include "markup/representation/frames/RkKRiFrame.h"

#include <algorithm>
#include <cmath>

#include "base/standards/RkStandard.h"
#include "base/standards/RkStandardAttrib.h"
#include "base/util/RoundToInt.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/SessionLineStyles.h"
#include "markup/representation/frames/FrameShapes.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"

using palvex::detail::FrameShape;
using palvex::detail::FrameShapeOf;

RkKRiFrameParam::~RkKRiFrameParam() = default;

// Copying goes through operator=, so a new field has to be added only there. Whatever the
// assignment leaves out starts at its in-class default.
RkKRiFrame::RkKRiFrame(const RkKRiFrame& other) : RkMemoryManageableObject(other) { *this = other; }

RkKRiFrame& RkKRiFrame::operator=(const RkKRiFrame& other) {
    if (&other == this) {
        return *this;
    }
    RkMemoryManageableObject::operator=(other);
    BoxX = other.BoxX;
    BoxY = other.BoxY;
    BoxWidth = other.BoxWidth;
    BoxHeight = other.BoxHeight;
    Centre = other.Centre;
    Radius = other.Radius;
    Circular = other.Circular;
    frameType = other.frameType;
    Placement = other.Placement;
    Position = other.Position;
    pivotPoint = other.pivotPoint;
    hasPivot = other.hasPivot;
    // HalfHeight and isHidden belong to the target.
    return *this;
}

RkKRiFrame::~RkKRiFrame() = default;

void RkKRiFrame::SetTypeFromShape(std::int32_t kind) noexcept {
    // Entry 0 only pads the table so that kind indexes it directly; it equals the fallback 3. For
    // example, kind 5 gives type 10, an obround, and kind 12 gives type 3, a circle.
    static constexpr std::uint32_t kTypes[10] = {3, 2, 72, 73, 4, 10, 6, 74, 75, 76};
    frameType = (kind >= 1 && kind <= 9) ? kTypes[kind] : 3u;
}

void RkKRiFrame::Grow(float margin) noexcept {
    if (Circular) {
        Radius += margin;
        return;
    }
    BoxX -= margin;
    BoxY -= margin;
    // The origin moved by one margin, so the size takes two: a box from 0 to 10 grown by 1 runs
    // from -1 to 11, width 12.
    BoxWidth += 2.0f * margin;
    BoxHeight += 2.0f * margin;
}

bool RkKRiFrame::IsValid() const noexcept {
    if (Circular) {
        return Radius > 0.0f;
    }
    return BoxWidth > 0.0f && BoxHeight > 0.0f;
}

float RkKRiFrame::GetWidth() const noexcept { return Circular ? 2.0f * Radius : BoxWidth; }

// The exact value -1.0 in either size field marks a box as not set. Taking over the other frame
// whole includes its type, placement and pivot, whereas a real union changes only the four box
// fields.
void RkKRiFrame::Unite(const RkKRiFrame& other) {
    if (BoxWidth == -1.0f || BoxHeight == -1.0f) {
        *this = other;
        return;
    }
    if (other.BoxWidth == -1.0f || other.BoxHeight == -1.0f) {
        return;
    }
    // The far edges have to be taken before BoxX and BoxY are overwritten. With x 0, width 4 and x
    // 3, width 5, right is 8 and the new width is 8 - 0 = 8.
    const float right = std::max(BoxX + BoxWidth, other.BoxX + other.BoxWidth);
    const float top = std::max(BoxY + BoxHeight, other.BoxY + other.BoxHeight);
    BoxX = std::min(BoxX, other.BoxX);
    BoxY = std::min(BoxY, other.BoxY);
    BoxWidth = right - BoxX;
    BoxHeight = top - BoxY;
}

namespace {

// The linear part of the matrix applied to the point.
Point3 Linear(const RkMatrix& matrix, const Point3& p) {
    Point3 out;
    Matrix4TransformPoint(matrix, p, out, false);
    return out;
}

// base + v, with v taken back through the matrix and the sum forward again.
Point3 ThroughMatrix(const RkMatrix& matrix, const Point3& base, const Point3& v) {
    // The effect is that base is transformed while v is added as it stands, in the target axes.
    // With a scale of 2, base (1, 0) and v (0, 3): back is (0, 1.5), the sum (1, 1.5), and the
    // result (2, 3). This needs a matrix that can be inverted.
    RkMatrix inverse(matrix);
    (void)inverse.Invert();
    const Point3 back = Linear(inverse, v);
    return Linear(matrix, Point3(base.x + back.x, base.y + back.y, base.z + back.z));
}

}  // namespace

// A circular frame is measured from Centre alone; Position enters only for a box.
void RkKRiFrame::GetLeftMidPoint(Point3& out, const RkMatrix* matrix) const {
    if (matrix == nullptr) {
        out = Circular ? Point3(Centre.x - Radius, Centre.y, 0.0)
                       : Point3(Position.x + BoxX, Position.y + BoxY + BoxHeight / 2.0f, 0.0);
        return;
    }
    // For a box the base is the lower left corner, not the mid point. The half height is added by
    // ThroughMatrix, so the matrix does not scale it.
    const Point3 base = Circular ? Point3(Centre.x - Radius, Centre.y, 0.0)
                                 : Point3(Position.x + BoxX, Position.y + BoxY, Position.z);
    out = ThroughMatrix(*matrix, base, Point3(0.0, BoxHeight / 2.0f, 0.0));
}

void RkKRiFrame::GetRightMidPoint(Point3& out, const RkMatrix* matrix) const {
    if (matrix == nullptr) {
        out = Circular ? Point3(Centre.x + Radius, Centre.y, 0.0)
                       : Point3(Position.x + BoxX + BoxWidth, Position.y + BoxY + BoxHeight / 2.0f, 0.0);
        return;
    }
    const Point3 base = Circular ? Point3(Centre.x + Radius, Centre.y, 0.0)
                                 : Point3(Position.x + BoxX, Position.y + BoxY, Position.z);
    out = ThroughMatrix(*matrix, base, Point3(BoxWidth, BoxHeight / 2.0f, 0.0));
}

void RkKRiFrame::GetCorners(Point3& low, Point3& high, const RkMatrix* matrix) const {
    if (Circular) {
        low = Point3(Centre.x - Radius, Centre.y - Radius, 0.0);
        high = Point3(Centre.x + Radius, Centre.y + Radius, 0.0);
    } else {
        low = Point3(Position.x + BoxX, Position.y + BoxY, 0.0);
        // The high corner is built from low, so this must happen before low goes through the
        // matrix below.
        high = Point3(low.x + BoxWidth, low.y + BoxHeight, 0.0);
    }
    if (matrix != nullptr) {
        // The corners are transformed one by one and not sorted again, so under a rotation low
        // need not hold the smaller coordinates.
        low = Linear(*matrix, low);
        high = Linear(*matrix, high);
    }
}

void RkKRiFrame::ApplyPivotRotation(const RkMatrix& matrix, RkKGraphicState& state) const {
    const RkKRiPlacement* const placement = Placement.Get();
    RkMatrix inverse(matrix);
    (void)inverse.Invert();
    // Position and pivot are given outside the matrix, but the rotation is applied inside it,
    // hence the inverse. When the matrix carries Position as its translation, as in PushPlacement,
    // a comes out as the origin and b alone gives the offset.
    const Point3 a = inverse * Position;
    const Point3 b = inverse * pivotPoint;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // The three calls belong together in this order: the pivot is moved to the origin, the drawing
    // is turned there, and the shift is undone, so the pivot itself stays where it is.
    state.Translate(dx, dy, 0.0);
    state.RotateZ(static_cast<double>(placement->Angle));
    state.Translate(-dx, -dy, 0.0);
}

void RkKRiFrame::ComposePivotRotation(RkMatrix& matrix) const {
    // A local state serves as the matrix calculator. The argument stays unrotated until the end
    // because ApplyPivotRotation must invert the original matrix.
    RkKGraphicState state;
    state.MultMatrix(matrix);
    ApplyPivotRotation(matrix, state);
    matrix = state.TopMatrix();
}

namespace {

// The double value of a named attribute of the definition, narrowed.
void NamedValue(const RkStandard& definition, const char16_t* name, float& value) {
    const RkStandardAttrib* const attribute = definition.FindAttribute(name);
    // The type test is what makes the downcast valid. A missing attribute or one of another type
    // leaves value as it was, so callers set the default first.
    if (attribute != nullptr && attribute->IsOfType(kRkStandardAttribDoubleType)) {
        value = static_cast<float>(static_cast<const RkStandardAttribDouble*>(attribute)->Value());
    }
}

}  // namespace

// Works in two passes: the type code first derives sizes from the box or circle, then a frame
// definition, if there is one, may replace them. The result tells whether a definition was found,
// even if it held none of the named values.
bool RkKRiFrame::ComputeShapeParameters(const RkMarkupTessParam& parameters, RkKRiFrameParam& p) const {
    const float w = BoxWidth;
    const float h = BoxHeight;
    const std::uint32_t code = frameType;
    p.Length = w;
    p.Height = h;
    p.Offset = h / 4.0f;
    // For a box this is half the diagonal, the radius of the circle through its corners: w 6 and h
    // 8 give 5.
    p.Radius = Circular ? Radius : std::sqrt(w * w + h * h) / 2.0f;
    p.Left = BoxX;
    p.Bottom = BoxY;
    p.Right = BoxX + w;
    p.Top = BoxY + h;

    switch (code) {
    case 2:
    case 52:
        p.Length = h > w ? h : w;
        break;
    case 5:
    case 55:
        p.Length = w + h;
        break;
    case 6:
    case 56:
    case 74: {
        // The equilateral triangle around the circle of radius R.
        const float t = 2.0f * p.Radius;
        p.Length = static_cast<float>(2.0f * t * 0.8660254037844386);
        p.Height = 1.5f * t;
        break;
    }
    case 11:
    case 61:
        p.Length = w + std::sqrt(2.0f * p.Radius);
        p.Height = h + std::sqrt(2.0f * p.Radius);
        break;
    case 15:
    case 19:
    case 65:
    case 69:
        p.Offset = h / 8.0f;
        break;
    case 17:
    case 67:
        p.Length = 1.99f * w;
        p.Height = 1.99f * h;
        break;
    default:
        break;
    }

    bool found = false;
    // Definitions are indexed from code 51, so codes 51-71 ask for entries 0-20. Lower codes give
    // a negative index and skip the lookup, and codes from 72 up keep the derived values.
    if (code < 72) {
        const std::int32_t index = static_cast<std::int32_t>(code) - 51;
        const RkStandard* const definition =
            index < 0 ? nullptr : parameters.GetFrameDefinition(index);
        if (definition != nullptr) {
            found = true;
            switch (code) {
            case 51:
            case 56:
            case 60:
            case 61:
            case 62:
            case 63:
            case 67:
            case 70:
                // The text size is put back first, so a definition without the attribute yields w
                // and h, not the sizes derived above.
                p.Length = w;
                p.Height = h;
                NamedValue(*definition, u"Length", p.Length);
                NamedValue(*definition, u"Height", p.Height);
                break;
            case 52:
            case 55:
                p.Length = w;
                NamedValue(*definition, u"Length", p.Length);
                break;
            case 53:
            case 54:
            case 68: {
                // The box is scaled along with the radius: for w 6 and h 8 the old radius is 5,
                // and a defined radius of 10 gives s = 2, length 12 and height 16. A zero radius
                // would divide by zero, so the scale is then 1.
                const float old = p.Radius;
                NamedValue(*definition, u"Radius", p.Radius);
                const float s = old == 0.0f ? 1.0f : p.Radius / old;
                p.Length = w * s;
                p.Height = h * s;
                break;
            }
            case 57:
            case 58:
            case 59:
            case 71:
                p.Length = w;
                p.Height = h;
                NamedValue(*definition, u"Length", p.Length);
                NamedValue(*definition, u"Height", p.Height);
                NamedValue(*definition, u"Offset", p.Offset);
                break;
            case 64:
            case 66:
                NamedValue(*definition, u"Radius", p.Radius);
                break;
            case 65:
            case 69:
                NamedValue(*definition, u"Radius", p.Radius);
                NamedValue(*definition, u"Offset", p.Offset);
                break;
            default:
                break;
            }
            // Centres the replaced size on the text box: with w 6 and length 12, Left lies 3
            // before BoxX. Without a definition the four sides stay those of the text box,
            // whatever the first switch did to Length and Height.
            p.Left = BoxX + (w - p.Length) / 2.0f;
            p.Bottom = BoxY + (h - p.Height) / 2.0f;
            p.Right = p.Left + p.Length;
            p.Top = p.Bottom + p.Height;
        }
    }
    // The fractions come last because either pass may have changed Length and Height. This
    // HalfHeight belongs to the parameter block, not to the frame's field of the same name.
    p.HalfLength = p.Length / 2.0f;
    p.HalfHeight = p.Height / 2.0f;
    p.QuarterHeight = p.Height / 4.0f;
    return found;
}

void RkKRiFrame::PlacedMatrix(RkMatrix& matrix, const RkMarkupTessParam& parameters, bool withPosition) const {
    Matrix4Identity(matrix);
    // Placement is used without a null test, so a caller must check it first, as PushPlacement
    // does. The position is written after this call because it has to overwrite the translation.
    Placement->GetMatrix(matrix, parameters);
    if (withPosition) {
        matrix.SetColumn(3, Position);
    }
}

// A true result leaves one matrix on the stack that the caller must pop.
bool RkKRiFrame::PushPlacement(RkKGraphicState& state, const RkMarkupTessParam& parameters) const {
    if (Placement.IsNull()) {
        return false;
    }
    state.PushMatrix();
    RkMatrix m;
    PlacedMatrix(m, parameters, true);
    state.MultMatrix(m);
    // The pivot rotation follows the placed matrix, since it is expressed in that matrix's
    // coordinates, and it receives the same m to invert.
    if (hasPivot) {
        ApplyPivotRotation(m, state);
    }
    return true;
}

void RkKRiFrame::BuildContour(PointList& points, BreakList& breaks, RkKGraphicState& state,
                              const RkMarkupTessParam& parameters, bool applyPlacement) const {
    if (!IsValid()) {
        return;
    }
    // Remembers whether a matrix was really pushed, since a frame without placement pushes none.
    // Every case must reach the pop at the end, so a return inside the switch would leave the
    // stack unbalanced.
    const bool pushed = applyPlacement && PushPlacement(state, parameters);
    RkKRiFrameParam p;
    (void)ComputeShapeParameters(parameters, p);
    switch (FrameShapeOf(frameType)) {
    case FrameShape::None:
        break;
    case FrameShape::Rectangle:
        RectangleContour(points, breaks, state, p);
        break;
    case FrameShape::PointedBox:
        PointedBoxContour(points, state, p);
        break;
    case FrameShape::Obround:
        ObroundContour(points, state, p);
        break;
    case FrameShape::Circle:
        CircleContour(points, breaks, state, p);
        break;
    case FrameShape::Square:
        SquareContour(points, breaks, state, p);
        break;
    case FrameShape::Diamond:
        DiamondContour(points, state, p);
        break;
    case FrameShape::Triangle:
        TriangleContour(points, state, p);
        break;
    case FrameShape::Ellipse:
        EllipseContour(points, state, p);
        break;
    case FrameShape::Octagon:
        OctagonContour(points, state, p);
        break;
    case FrameShape::Rhombus:
        RhombusContour(points, state, p);
        break;
    case FrameShape::Parallelogram:
        ParallelogramContour(points, state, p);
        break;
    case FrameShape::Hexagon:
        HexagonContour(points, state);
        break;
    case FrameShape::DoubleCircle:
        DoubleCircleContour(points, breaks, state, p);
        break;
    case FrameShape::FlaggedCircle:
        FlaggedCircleContour(points, breaks, state, p);
        break;
    }
    if (pushed) {
        state.PopMatrix();
    }
}

// The hidden flag plays no part here; the type and the size alone decide what is drawn.
void RkKRiFrame::Draw(RkMarkupTessData& buffer, RkKGraphicState& state, const RkMarkupTessParam& parameters) const {
    if (!IsValid()) {
        return;
    }
    PointList points;
    BreakList breaks;
    // The placement is applied in this separate state, and the caller's state is applied point by
    // point below, so the caller's matrix stack is not touched.
    RkKGraphicState own;
    BuildContour(points, breaks, own, parameters, true);
    // These are the circle codes 18 and 68 and the double circle codes 19 and 69. The stipple
    // block must enclose all polylines of the contour, so it closes after the last one.
    const bool dashed = frameType == 18 || frameType == 19 || frameType == 68 || frameType == 69;
    if (dashed) {
        buffer.BeginLineStipple(palvex::detail::FindOrAddLongDashLineStyle());
    }
    buffer.BeginPolyLine();
    std::uint32_t nextBreak = 0;
    for (std::uint32_t i = 0; i < points.size; ++i) {
        const double* q = state.TransformPoint(points.data[i].x, points.data[i].y, 0.0);
        buffer.AddPolyLinePoint(Point3(q[0], q[1], q[2]));
        // A break holds the index of the last point of its polyline. With 10 points and a break at
        // 4, points 0-4 form the first polyline and 5-9 the second. Only the next break is
        // compared, so the list must be in ascending order.
        if (nextBreak < breaks.size && static_cast<std::int32_t>(i) == breaks.data[nextBreak]) {
            buffer.EndPolyLine();
            buffer.BeginPolyLine();
            ++nextBreak;
        }
    }
    buffer.EndPolyLine();
    if (dashed) {
        buffer.EndLineStipple();
    }
}

void RkKRiFrame::AppendEllipse(RkKGraphicState& state, PointList& points, const Point3& centre, float rx, float ry,
                               std::int32_t n) {
    if (n < 1) {
        n = 30;
    }
    const float step = static_cast<float>(2.0 * 3.14159265358979323846 / n);
    float a = 0.0f;
    for (std::int32_t i = 0; i < n; ++i) {
        const double* q = state.TransformPoint(centre.x + rx * std::cos(static_cast<double>(a)),
                                               centre.y + ry * std::sin(static_cast<double>(a)), 0.0);
        points.Append(Point3(q[0], q[1], q[2]));
        a += step;
    }
    // Closes the curve with the exact start point, since the angle summed up in float may miss the
    // full turn. With n = 4 the points lie at 0, 90, 180 and 270 degrees and again at 0.
    const double* q = state.TransformPoint(centre.x + rx, centre.y, 0.0);
    points.Append(Point3(q[0], q[1], q[2]));
}

void RkKRiFrame::AppendArc(RkKGraphicState& state, PointList& points, const Point2& centre, const Point2& start,
                           const Point2& end, float step) {
    // A step that cannot advance would never end the walk: 10 degrees, the
    // contours' own step.
    if (!(step > 0.0f) || !std::isfinite(step)) {
        step = 10.0f;
    }
    const double a0 = Vector2AngleDegrees(Point2(start.x - centre.x, start.y - centre.y));
    double a1 = Vector2AngleDegrees(Point2(end.x - centre.x, end.y - centre.y));
    // Keeps the walk counter-clockwise: from 90 to 0 degrees the end becomes 360 and the sweep
    // 270. Equal angles give a full turn.
    if (a0 >= a1) {
        a1 += 360.0;
    }
    const float dx = static_cast<float>(start.x - centre.x);
    const float dy = static_cast<float>(start.y - centre.y);
    // The radius comes from the start point only. An end point at another distance is still
    // reached, by a straight last segment.
    const float r = std::sqrt(dx * dx + dy * dy);
    const std::int32_t n = RoundToInt((a1 - a0) / step);
    // Start and end are appended from the given coordinates, so the arc meets its neighbours
    // exactly. The loop begins at the start angle again, so the start point appears twice.
    const double* q = state.TransformPoint(start.x, start.y, 0.0);
    points.Append(Point3(q[0], q[1], q[2]));
    for (std::int32_t k = 0; k <= n; ++k) {
        const float a = static_cast<float>(a0) + static_cast<float>(k) * step;
        // Rounding the step count can overshoot: a sweep from 0 to 96 degrees in steps of 10 gives
        // n = 10, and k = 10 would lie at 100, past the end.
        if (a > a1) {
            break;
        }
        RkMatrix rotation;
        rotation.RotationFromAngles(0.0, 0.0, a, true);
        const Point3 v = rotation * Point3(r, 0.0, 0.0);
        q = state.TransformPoint(centre.x + v.x, centre.y + v.y, 0.0);
        points.Append(Point3(q[0], q[1], q[2]));
    }
    q = state.TransformPoint(end.x, end.y, 0.0);
    points.Append(Point3(q[0], q[1], q[2]));
}
