/*
 * Represents a straight line as the X axis of a right-handed local frame, so evaluation and foot
 * finding reduce to reading or writing a local x coordinate. The frame supplies origin and
 * direction, while the parametrisation held by the base curve turns the caller's parameter into
 * distance along that axis. Construction and transformation both rebuild the frame through one
 * helper, which keeps the direction at unit length. The factories check their input before
 * constructing anything, and the free functions at the end work on bare points and directions
 * without a curve object.
 */
#include "rkgeom/curves/RkgLine.h"

#include <cmath>

#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// A unit vector across the unit direction.
Point3 Across(const Point3& direction) {
    // The helper axis must not be nearly parallel to the direction, or the subtraction below would
    // leave almost nothing to normalise. Direction (0, 0, 1) takes the X axis and yields y = (1,
    // 0, 0); direction (1, 0, 0) takes the Y axis instead.
    const Point3 helper = std::fabs(direction.x) < 0.9 ? Point3(1, 0, 0) : Point3(0, 1, 0);
    Point3 y = Vector3Difference(helper, Vector3Scale(direction, Vector3Dot(helper, direction)));
    Vector3Normalize(y);
    return y;
}

// Builds a frame whose X axis is the line. The hint's component along the direction is removed to
// get Y; a missing hint, or one parallel to the direction, falls back to an arbitrary
// perpendicular. Z comes from the cross product, so the frame stays right-handed even after a
// mirroring map.
RkgAxis2Placement LineFrame(const Point3& point, const Point3& unitDirection, const Point3* yHint) {
    Point3 y = yHint != nullptr ? Vector3Difference(*yHint, Vector3Scale(unitDirection, Vector3Dot(*yHint, unitDirection)))
                                : Point3();
    if (yHint == nullptr || Vector3Normalize(y) != 0) {
        y = Across(unitDirection);
    }
    RkgAxis2Placement frame;
    frame.SetFrame(point, unitDirection, y, Vector3Cross(unitDirection, y));
    return frame;
}

// The tolerance grows with the distance of p from the origin, since rounding does too: at 1000
// units out it is about 1e-9.
bool Coincident(const Point3& p, const Point3& q) {
    const double size = 1.0 + std::sqrt(Vector3Dot(p, p));
    return Point3Distance(p, q) <= 1e-12 * size;
}

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

RkgLine::RkgLine() noexcept : RkgCurve(3) {}

RkgLine::RkgLine(const Point3& point, const Point3& direction, const Interval& range) noexcept : RkgCurve(3) {
    Point3 unit = direction;
    // A constructor cannot report failure, so a direction that will not normalise becomes the X
    // axis. MakeLine rejects such input beforehand.
    if (Vector3Normalize(unit) != 0) {
        unit = Point3(1, 0, 0);
    }
    SetRigidTransformation(LineFrame(point, unit, nullptr));
    MutableParam().SetRange(range);
}

RkgLine::~RkgLine() = default;

std::int32_t RkgLine::SetInterval(const Interval& range) {
    // A range of one finite point is stored directly, bypassing the base class. The finite test
    // keeps two equal infinities from counting as such a point.
    if (std::isfinite(range.min) && range.min == range.max) {
        MutableParam().SetRange(range);
        return RkgStatusSuccess;
    }
    return RkgCurve::SetInterval(range);
}

Point3 RkgLine::GetOrigin() const noexcept {
    const RkgAxis2Placement* frame = GetPlacement();
    // Without a placement the line is the X axis through the origin, which agrees with the default
    // direction and with EvaluateImplicit.
    return frame != nullptr ? frame->GetOrigin() : Point3();
}

Point3 RkgLine::GetDirection() const noexcept {
    const RkgAxis2Placement* frame = GetPlacement();
    return frame != nullptr ? frame->GetXDirection() : Point3(1, 0, 0);
}

std::int32_t RkgLine::GetDefinition(Point3& point, Point3& direction) const noexcept {
    point = GetOrigin();
    direction = GetDirection();
    return RkgStatusSuccess;
}

std::int32_t RkgLine::ProjectPoint(const Point3& point, double& t) const {
    // The direction has unit length, so the dot product is a signed distance, which is then
    // converted to the curve's own parameter. The result is not clamped to the interval.
    const double s = Vector3Dot(Vector3Difference(point, GetOrigin()), GetDirection());
    t = GetParametrization().UnmapParameter(s);
    return std::isfinite(t) ? RkgStatusSuccess : RkgStatusBadArgument;
}

std::int32_t RkgLine::LocatePoint(double t, Point3& out) const {
    return Evaluate(t, 0, nullptr, 1, &out);
}

// Works in the local frame, where the line is (s, 0, 0). The caller provides room for order + 1
// points; derivatives above the first are zero.
std::int32_t RkgLine::EvaluateImplicit(double s, std::uint32_t order, std::uint8_t, Point3* out) const {
    out[0] = Point3(s, 0, 0);
    for (std::uint32_t k = 1; k <= order; ++k) {
        out[k] = k == 1 ? Point3(1, 0, 0) : Point3();
    }
    return RkgStatusSuccess;
}

RkgCurve* RkgLine::CreateCopy() const {
    return new RkgLine(*this);
}

std::int32_t RkgLine::ApplyTransform(const RkgAxis2Placement& placement, const Point3* scale) {
    // Any affine map keeps a line a line: the point and the direction move,
    // and the parameter stays the distance (scaled by the direction's stretch).
    double m[9];
    Point3 t;
    PlacementScaleAffine(placement, scale, m, t);
    const Point3 origin = Vector3Add(AffineApply(m, GetOrigin()), t);
    // The translation is added to the origin only, because a direction must not be shifted. The
    // stretch has to be measured before normalising: a scale of 2 along the line gives 2, which
    // later rescales the parametrisation.
    Point3 direction = AffineApply(m, GetDirection());
    const double stretch = std::sqrt(Vector3Dot(direction, direction));
    // A map that collapses the direction is refused here, before any member has changed.
    if (Vector3Normalize(direction) != 0) {
        return RkgStatusBadArgument;
    }
    const RkgAxis2Placement* frame = GetPlacement();
    // Passing the mapped Y axis keeps the frame's roll about the line following the
    // transformation.
    const Point3 yHint = AffineApply(m, frame != nullptr ? frame->GetYDirection() : Point3(0, 1, 0));
    SetRigidTransformation(LineFrame(origin, direction, &yHint));
    MutableParam().ScaleLengths(stretch);
    return RkgStatusSuccess;
}

std::int32_t RkgLine::FindFeet(double, double, const Point3& localPoint, double* parameters,
                               std::uint32_t& count) const {
    parameters[0] = localPoint.x;
    count = 1;
    return RkgStatusSuccess;
}

std::int32_t MakeLine(const Point3& point, const Point3& direction, RkgCurve*& out) {
    out = nullptr;
    Point3 unit = direction;
    if (!Finite(point) || !Finite(direction) || Vector3Normalize(unit) != 0) {
        return RkgStatusBadArgument;
    }
    out = new RkgLine(point, unit);
    return out != nullptr ? RkgStatusSuccess : RkgStatusOutOfMemory;
}

std::int32_t MakeLine(const Point3& point, const Point3& direction, RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    // The raw pointer selects the other overload; it stays null on failure, and so does the
    // result.
    RkgCurve* made = nullptr;
    const std::int32_t status = MakeLine(point, direction, made);
    out = made;
    return status;
}

std::int32_t MakeLineSegment(const Point3& first, const Point3& second, std::uint32_t dimension, RkgCurve*& out) {
    out = nullptr;
    if (!Finite(first) || !Finite(second) || (dimension != 2 && dimension != 3)) {
        return RkgStatusBadArgument;
    }
    Point3 p = first;
    Point3 q = second;
    // Dropping z before the coincidence test means that two points differing only in z are
    // rejected in 2D.
    if (dimension == 2) {
        p.z = 0.0;
        q.z = 0.0;
    }
    if (Coincident(p, q)) {
        return RkgStatusBadArgument;
    }
    const double length = Point3Distance(p, q);
    if (dimension == 3) {
        out = new RkgLine(p, Vector3Difference(q, p), Interval(0.0, length));
        return out != nullptr ? RkgStatusSuccess : RkgStatusOutOfMemory;
    }
    // RkgLine is always three-dimensional, so a 2D segment becomes a degree 1 B-spline
    // parametrised by length. From (0, 0) to (3, 4) the knots are 0, 0, 5, 5.
    const Point3 points[2] = {p, q};
    const double knots[2] = {0.0, length};
    const std::uint32_t multiplicities[2] = {2, 2};
    RkgArray<Point3> pointArray(2, points);
    RkgArray<double> knotArray(2, knots);
    RkgArray<std::uint32_t> multiplicityArray(2, multiplicities);
    return MakeBSplineCurve(pointArray, nullptr, knotArray, multiplicityArray, 1, 2, 0, out);
}

std::int32_t MakeLineSegment(const Point3& first, const Point3& second, std::uint32_t dimension,
                             RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    RkgCurve* made = nullptr;
    const std::int32_t status = MakeLineSegment(first, second, dimension, made);
    out = made;
    return status;
}

std::int32_t RkgProjectPointOnLine(const Point3& origin, const Point3& direction, const Point3& point, double& t) {
    const double squared = Vector3Dot(direction, direction);
    // The negated comparison also rejects NaN. Since the direction need not be unit, t counts
    // multiples of it: direction (2, 0, 0) and point (6, 1, 0) from the origin give 12 / 4 = 3.
    if (!(squared > 1e-24) || !std::isfinite(squared)) {
        return RkgStatusBadArgument;
    }
    t = Vector3Dot(Vector3Difference(point, origin), direction) / squared;
    return RkgStatusSuccess;
}

std::int32_t RkgDistancePointToLine(const Point3& linePoint, const Point3& direction, const Point3& point,
                                    double& distance) {
    double t = 0.0;
    const std::int32_t status = RkgProjectPointOnLine(linePoint, direction, point, t);
    if (status != RkgStatusSuccess) {
        return status;
    }
    distance = Point3Distance(point, Vector3Add(linePoint, Vector3Scale(direction, t)));
    return RkgStatusSuccess;
}

Point3 RkgProjectPointOnSegment(const Point3& a, const Point3& b, const Point3& p) {
    const Point3 d = Vector3Difference(b, a);
    const double squared = Vector3Dot(d, d);
    if (!(squared > 0.0)) {
        return a;
    }
    const double f = std::fmin(1.0, std::fmax(0.0, Vector3Dot(Vector3Difference(p, a), d) / squared));
    return Vector3Add(a, Vector3Scale(d, f));
}

std::int32_t RkgDistancePointSegment(const Point3& a, const Point3& b, const Point3& p, double& distance,
                                     double* parameter, std::uint32_t) {
    if (!Finite(a) || !Finite(b) || !Finite(p)) {
        return RkgStatusBadArgument;
    }
    const Point3 d = Vector3Difference(b, a);
    const double squared = Vector3Dot(d, d);
    // A segment of zero length uses its first point. The reported parameter is a fraction from 0
    // to 1, not a length.
    const double f =
        squared > 0.0 ? std::fmin(1.0, std::fmax(0.0, Vector3Dot(Vector3Difference(p, a), d) / squared)) : 0.0;
    distance = Point3Distance(p, Vector3Add(a, Vector3Scale(d, f)));
    if (parameter != nullptr) {
        *parameter = f;
    }
    return RkgStatusSuccess;
}

std::int32_t RkgProjectPointOnPlane(const Point3& p, const Point3& origin, const Point3& normal, Point3& out) {
    Point3 n = normal;
    if (Vector3Normalize(n) != 0) {
        return RkgStatusBadArgument;
    }
    out = Vector3Difference(p, Vector3Scale(n, Vector3Dot(Vector3Difference(p, origin), n)));
    return RkgStatusSuccess;
}

std::int32_t RkgIntersectLinePlane(const Point3& point, const Point3& direction, const Point3& origin,
                                   const Point3& normal, double& t) {
    Point3 n = normal;
    if (Vector3Normalize(n) != 0 || !(Vector3Dot(direction, direction) > 1e-24)) {
        return RkgStatusBadArgument;
    }
    const double along = Vector3Dot(direction, n);
    const double length = std::sqrt(Vector3Dot(direction, direction));
    // Scaling by the direction's length makes this a test of angle alone. Lines lying in the plane
    // are reported as undefined just like parallel ones.
    if (std::fabs(along) <= 1e-12 * length) {
        return RkgStatusUndefined;
    }
    t = Vector3Dot(Vector3Difference(origin, point), n) / along;
    return RkgStatusSuccess;
}

std::int32_t RkgIntersectLines(const Point3& p1, const Point3& d1, const Point3& p2, const Point3& d2, double& t1,
                               double& t2) {
    const double a = Vector3Dot(d1, d1);
    const double b = Vector3Dot(d1, d2);
    const double c = Vector3Dot(d2, d2);
    if (!(a > 1e-24) || !(c > 1e-24)) {
        return RkgStatusBadArgument;
    }
    // This equals a * c times the squared sine of the angle between the lines, so the parallel
    // test does not depend on the lengths of the directions.
    const double det = a * c - b * b;
    if (!(det > 1e-24 * a * c)) {
        return RkgStatusUndefined;
    }
    const Point3 w = Vector3Difference(p1, p2);
    const double d = Vector3Dot(d1, w);
    const double e = Vector3Dot(d2, w);
    // Solves for the closest points, so skew lines also succeed and a caller needing a true
    // crossing must compare both points. For the X axis and a line through (2, 3, 0) along Y, d =
    // -2 and e = -3 give t1 = 2 and t2 = -3, meeting at (2, 0, 0).
    t1 = (b * e - c * d) / det;
    t2 = (a * e - b * d) / det;
    return RkgStatusSuccess;
}
