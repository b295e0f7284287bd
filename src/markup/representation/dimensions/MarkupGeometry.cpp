/*
 * Reduces questions of side and order between plane points to the sign of a cross or dot product,
 * and uses angles just where a direction or a turn is asked for. The functions keep no state
 * between calls and hand results back by return value or reference parameter. Some leave a
 * reference parameter as it was when there is nothing to compute, so a caller sets it beforehand
 * or checks the return value. The last functions map stored records and codes to the plain values
 * that drawing uses.
 */
#include "markup/representation/dimensions/MarkupGeometry.h"

#include <cmath>

#include "base/RkGraphics.h"
#include "markup/representation/SessionLineStyles.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

constexpr double kTolerance = 1e-12;
constexpr double kPi = 3.14159265358979323846;

double Cross2d(const Point2& a, const Point2& b) { return a.x * b.y - a.y * b.x; }
double Dot2d(const Point2& a, const Point2& b) { return a.x * b.x + a.y * b.y; }

}  // namespace

bool DirectionAngleToXAxis(const Point3& a, const Point3& b, double& angle) {
    const Point3 d = Vector3Difference(b, a);
    // The zero test is exact and does not use kTolerance, so a very short direction still goes on
    // to Vector3Angle, whose own non-zero status also becomes false here.
    if (Vector3Dot(d, d) == 0.0) {
        return false;
    }
    return Vector3Angle(d, Point3(1.0, 0.0, 0.0), angle) == 0;
}

bool IsClockwise2d(const Point2& p0, const Point2& p1, const Point2& p2) {
    return Cross2d(Vector2Difference(p1, p0), Vector2Difference(p2, p0)) < 0.0;
}

bool PolylineEndsTurnClockwise(const RkgArray<Point2>& a, const RkgArray<Point2>& b) {
    if (a.size < 2 || b.size < 2) {
        return false;
    }
    const auto n = static_cast<std::int32_t>(a.size);
    const auto m = static_cast<std::int32_t>(b.size);
    const Point2 last = Vector2Difference(a[n - 1], a[n - 2]);
    const Point2 across = Vector2Difference(a[n - 1], b[m - 1]);
    return Cross2d(last, across) < 0.0;
}

bool AreSegmentsNested(const Point2& a, const Point2& b, const Point2& c, const Point2& d) {
    Point2 first = c;
    Point2 second = d;
    // On one axis with a = 0, b = 10, c = 8, d = 2 the direction product is -60, so the ends swap
    // to first = 2 and second = 8. Then (2 - 0) * (8 - 10) = -4 and the answer is true. Ends that
    // coincide give 0, hence false.
    if (Dot2d(Vector2Difference(d, c), Vector2Difference(b, a)) < 0.0) {
        first = d;
        second = c;
    }
    return Dot2d(Vector2Difference(first, a), Vector2Difference(second, b)) < 0.0;
}

bool IsPointOnSegment2d(const Point2& a, const Point2& b, const Point2& c) {
    const Point2 ab = Vector2Difference(b, a);
    const Point2 ac = Vector2Difference(c, a);
    if (Dot2d(ab, ac) < 0.0) {
        return false;
    }
    // A degenerate vector gives no angle: the length test alone decides.
    double angle = 0.0;
    if (Vector3Angle(Point3FromPoint2(ab), Point3FromPoint2(ac), angle) == 0 && std::fabs(angle) >= kTolerance) {
        return false;
    }
    // Squared lengths order the same way as lengths, so no root is needed; equality keeps the far
    // end in.
    return Dot2d(ac, ac) <= Dot2d(ab, ab);
}

void MovePointAlongArc(const Point2& centre, const Point2& point, double radius, const Point2& direction, Point2& out,
                       double arcLength) {
    if (radius == 0.0) {
        out = point;
        return;
    }
    double angle = Vector2AngleDegrees(Vector2Difference(point, centre)) * kPi / 180.0;
    // Arc length over radius is the turn in radians: 5 along a radius of 10 turns by 0.5. A
    // negative length turns the other way.
    const double turn = arcLength / radius;
    if (IsClockwise2d(centre, point, Vector2Add(point, direction))) {
        angle -= turn;
    } else {
        angle += turn;
    }
    // Rebuilt from centre and radius, so a point that was off the circle ends up on it.
    out = Point2(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
}

std::uint32_t BendPolylineEnd(const Point2& direction, bool reverse, double angleDegrees, double stepLength,
                              double height, RkgArray<Point2>& points) {
    if (points.size < 2) {
        return points.size;
    }
    const auto last = static_cast<std::int32_t>(points.size - 1);
    const Point2 p = points[last];
    const Point2 q = points[last - 1];
    const double d = Point2Distance(p, q);
    if (d < kTolerance) {
        return points.size;
    }
    const Point2 u = Vector2Divide(Vector2Difference(q, p), d);
    const Point2 shift = reverse ? Point2(-direction.x, -direction.y) : direction;
    const Point2 moved = Vector2Add(p, Vector2Scale(shift, height));
    // With q = (0, 0), p = (10, 0), direction (0, 1), height 2, 45 degrees and step 1, s is 10 - 2
    // - 1 = 7. The list then ends (0, 0), (7, 0), (9, 2), (10, 2).
    const double s = d - height * std::tan(angleDegrees * kPi / 180.0) - stepLength;
    points[last] = moved;
    // Both inserts use the same index, so the second one pushes the first back and lands before
    // it; swapping them would cross the jog.
    points.InsertAt(static_cast<std::uint32_t>(last), Vector2Add(moved, Vector2Scale(u, stepLength)));
    points.InsertAt(static_cast<std::uint32_t>(last), Vector2Difference(q, Vector2Scale(u, s)));
    return points.size;
}

void GetGraphicsAttributes(const RkSpecificBaseData* record, std::uint32_t& packedRgb, std::uint32_t& hidden,
                           RkString& text, std::uint32_t& layer) {
    text = RkString();
    layer = 65535;
    hidden = 0;
    if (record == nullptr) {
        return;
    }
    layer = record->GetLayerIndex();
    hidden = (record->GetBehaviour() & RkGraphics::kShowBit) == 0 ? 1 : 0;
    if (record->PRCName().GetText() != nullptr) {
        text = RkString(record->PRCName().GetText());
    }
    const std::uint16_t style = record->GetLineStyleIndex();
    if (style < RkGraphics::kNoIndex) {
        float rgb[3] = {0.0f, 0.0f, 0.0f};
        GetLineStyleColor(style, rgb);
        // Clamped first: a channel outside [0, 1] (or NaN) must not overflow the cast.
        const auto channel = [](float value) {
            const float clamped = value >= 0.0f ? (value <= 1.0f ? value : 1.0f) : 0.0f;
            // The cast truncates: 0.5 becomes 127 and 1.0 becomes 255.
            return static_cast<std::uint32_t>(clamped * 255.0f);
        };
        packedRgb = channel(rgb[0]) | (channel(rgb[1]) << 8) | (channel(rgb[2]) << 16);
    }
}

std::int32_t DimensionFrameType(std::int32_t frameKind) {
    // Kind 5 has no entry of its own and takes the default with the unlisted kinds.
    switch (frameKind) {
        case 0: return 0;
        case 1: return 3;
        case 2: return 54;
        case 3: return 55;
        case 4: return 52;
        case 6: return 10;
        case 7: return 7;
        case 8: return 56;
        default: return 1;
    }
}

bool IsRadianValueKind(std::int32_t valueKind) { return valueKind == 0 || valueKind == 3; }
