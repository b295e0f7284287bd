/*
 * Draws one line-end shape into a tessellation buffer, in a frame where the line's end sits at the
 * origin and the line runs along +x. Draw settles size and opening, turns the frame and sets the
 * colour if asked, emits the shape, then undoes colour and frame in reverse order. The local
 * helpers send each point through the graphic state, so shapes are written in plain local
 * coordinates. The colour bytes are a heap array the object owns; null keeps the current colour.
 */
#include "markup/representation/RkKRiArrow.h"

#include <cmath>

#include "markup/RkMarkupTessData.h"
#include "markup/representation/DrawingPrimitives.h"
#include "markup/representation/RkKGraphicState.h"

// Assignment tests color before it allocates, so this relies on the member's default value of null
// to get a fresh array.
RkKRiArrow::RkKRiArrow(const RkKRiArrow& other) : RkMemoryManageableObject(other) { *this = other; }

RkKRiArrow& RkKRiArrow::operator=(const RkKRiArrow& other) {
    if (&other == this) {
        return *this;
    }
    RkMemoryManageableObject::operator=(other);
    kind = other.kind;
    reversed = other.reversed;
    size = other.size;
    angle = other.angle;
    hasSize = other.hasSize;
    hasAngle = other.hasAngle;
    if (other.color == nullptr) {
        delete[] color;
        color = nullptr;
    } else {
        if (color == nullptr) {
            color = new std::uint8_t[3];
        }
        color[0] = other.color[0];
        color[1] = other.color[1];
        color[2] = other.color[2];
    }
    return *this;
}

RkKRiArrow::~RkKRiArrow() { delete[] color; }

void RkKRiArrow::SetColor(std::uint32_t value) {
    if (color == nullptr) {
        color = new std::uint8_t[3];
    }
    // The lowest byte is stored first: 0x00112233 gives 0x33, 0x22, 0x11.
    color[0] = static_cast<std::uint8_t>(value & 0xFF);
    color[1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
    color[2] = static_cast<std::uint8_t>(value >> 16 & 0xFF);
}

namespace {

Point3 At(RkKGraphicState& state, double x, double y) {
    const double* q = state.TransformPoint(x, y, 0.0);
    return Point3(q[0], q[1], q[2]);
}

void Line(RkMarkupTessData& buffer, RkKGraphicState& state, std::initializer_list<Point2> points) {
    buffer.BeginPolyLine();
    for (const Point2& p : points) {
        buffer.AddPolyLinePoint(At(state, p.x, p.y));
    }
    buffer.EndPolyLine();
}

// Only adds the triangle; the caller opens and closes the batch, which lets kind 13 put two heads
// in one.
void Triangle(RkMarkupTessData& buffer, RkKGraphicState& state, const Point2& a, const Point2& b, const Point2& c) {
    const Point3 pa = At(state, a.x, a.y);
    const Point3 pb = At(state, b.x, b.y);
    const Point3 pc = At(state, c.x, c.y);
    buffer.AddTriangle(pa, pb, pc);
}

bool SameColor(const std::uint8_t* a, const std::uint8_t* b) {
    return a != nullptr && a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

bool IsTriangleKind(std::uint8_t kind) {
    return kind <= 3 || kind == 9 || kind == 10 || kind == 13 || kind == 14;
}

}  // namespace

double RkKRiArrow::Draw(RkMarkupTessData& buffer, RkKGraphicState& state, float defaultSize) const {
    double result = 0.0;
    const double s = hasSize != 0 ? size : static_cast<double>(defaultSize);
    const double h = s / 2.0;
    // Corners at plus or minus q lie on the circle of radius h: a size of 4 gives h = 2 and q of
    // about 1.414.
    const double q = h * std::cos(3.14159265358979323846 / 4.0);
    float a = 0.5235988f;
    if (hasAngle != 0) {
        a = static_cast<float>(angle * 3.14159265358979323846 / 180.0);
    } else if (kind == 9 || kind == 10) {
        a = 0.7853982f;
    }
    // The opening is split evenly about the x axis. Size 4 with the default of 30 degrees gives l
    // of about 3.86 and w of about 1.04; the 45 degrees of kinds 9 and 10 give about 3.70 and
    // 1.53.
    const double l = s * std::cos(static_cast<double>(a) / 2.0);
    const double w = s * static_cast<double>(std::sin(a / 2.0f));

    if (reversed != 0) {
        state.PushMatrix();
        state.RotateZ(180.0);
    }
    if (color != nullptr) {
        // The push comes before the comparison because the pop at the end is made whenever color
        // is set, whether or not a new colour was written.
        state.PushColor();
        if (!SameColor(state.GetCurrentColor(), color)) {
            buffer.SetColor(color[0], color[1], color[2]);
            state.SetColor(color[0], color[1], color[2]);
        }
    }
    // Turned round, the head lies past the line's end, so a line is added under it. For a positive
    // size its length of 1.5 * s exceeds l, which is at most s.
    if (reversed != 0 && IsTriangleKind(kind)) {
        Line(buffer, state, {Point2(0, 0), Point2(1.5 * s, 0)});
    }
    switch (kind) {
    // Open shapes leave result at 0: they cover none of the line, which can run right up to the
    // tip.
    case 0:
        Line(buffer, state, {Point2(l, w), Point2(0, 0), Point2(l, -w)});
        break;
    case 1:
        Line(buffer, state, {Point2(l, w), Point2(0, 0), Point2(l, -w), Point2(l, w)});
        result = l;
        break;
    case 2:
        buffer.BeginTriangles();
        Triangle(buffer, state, Point2(l, w), Point2(0, 0), Point2(l, -w));
        buffer.EndTriangles();
        result = l;
        break;
    case 3:
        Line(buffer, state, {Point2(0, 0), Point2(l, 0)});
        Line(buffer, state, {Point2(l, w), Point2(0, 0), Point2(l, -w), Point2(l, w)});
        result = l;
        break;
    case 4:
        Line(buffer, state, {Point2(-q, -q), Point2(q, q)});
        break;
    case 5:
        DrawCircle12(buffer, state, h, false);
        result = h;
        break;
    // One circle call serves four kinds: 6 adds nothing, 7 a radius towards +x, 8 a diagonal cross
    // and 15 a diameter along x.
    case 6:
    case 7:
    case 8:
    case 15:
        DrawCircle12(buffer, state, h, true);
        if (kind == 7) {
            Line(buffer, state, {Point2(0, 0), Point2(h, 0)});
        } else if (kind == 8) {
            Line(buffer, state, {Point2(-q, -q), Point2(q, q)});
            Line(buffer, state, {Point2(-q, q), Point2(q, -q)});
        } else if (kind == 15) {
            Line(buffer, state, {Point2(-h, 0), Point2(h, 0)});
        }
        result = h;
        break;
    // Base at the origin and point at l, the other way round from kinds 1 and 2.
    case 9:
        Line(buffer, state, {Point2(0, w), Point2(l, 0), Point2(0, -w), Point2(0, w)});
        result = l;
        break;
    case 10:
        buffer.BeginTriangles();
        Triangle(buffer, state, Point2(0, w), Point2(l, 0), Point2(0, -w));
        buffer.EndTriangles();
        result = l;
        break;
    case 11:
        Line(buffer, state, {Point2(-h, 0), Point2(h, 0)});
        Line(buffer, state, {Point2(0, -h), Point2(0, h)});
        break;
    case 12:
        Line(buffer, state, {Point2(-q, -q), Point2(q, q)});
        Line(buffer, state, {Point2(-q, q), Point2(q, -q)});
        break;
    // The second head is the first shifted by l, so the covered length doubles.
    case 13:
        buffer.BeginTriangles();
        Triangle(buffer, state, Point2(l, w), Point2(0, 0), Point2(l, -w));
        Triangle(buffer, state, Point2(2 * l, w), Point2(l, 0), Point2(2 * l, -w));
        buffer.EndTriangles();
        result = 2 * l;
        break;
    case 14:
        Line(buffer, state, {Point2(l, w), Point2(0, 0), Point2(l, -w)});
        Line(buffer, state, {Point2(2 * l, w), Point2(l, 0), Point2(2 * l, -w)});
        break;
    case 16:
        Line(buffer, state, {Point2(-q, -q), Point2(q, -q), Point2(q, q), Point2(-q, q), Point2(-q, -q)});
        break;
    case 17: {
        buffer.BeginQuads();
        const Point3 p0 = At(state, -q, -q);
        const Point3 p1 = At(state, q, -q);
        const Point3 p2 = At(state, q, q);
        const Point3 p3 = At(state, -q, q);
        buffer.AddQuad(p0, p1, p2, p3);
        buffer.EndQuads();
        break;
    }
    case 18:
        DrawArc2d(buffer, state, Point2(0, q), Point2(0, 0), Point2(0, 2 * q), true, false, 10.0);
        DrawArc2d(buffer, state, Point2(0, -q), Point2(0, 0), Point2(0, -2 * q), true, false, 10.0);
        break;
    case 19:
        // The stored fields as they are, set or not.
        buffer.BeginLineWidth(static_cast<float>(angle));
        Line(buffer, state, {Point2(0, size / 2.0), Point2(0, -size / 2.0)});
        buffer.EndLineWidth();
        break;
    default:
        break;
    }
    if (color != nullptr) {
        state.PopColor();
        // PopColor is not given the buffer, so a colour that differs from the current one has to
        // be written there again, or what is drawn next would keep the arrow's.
        const std::uint8_t* top = state.GetColor();
        if (top != nullptr && !SameColor(state.GetCurrentColor(), top)) {
            const std::uint8_t r = top[0];
            const std::uint8_t g = top[1];
            const std::uint8_t b = top[2];
            buffer.SetColor(r, g, b);
            state.SetColor(r, g, b);
        }
    }
    if (reversed != 0) {
        state.PopMatrix();
        result = 0.0;
    }
    return result;
}
