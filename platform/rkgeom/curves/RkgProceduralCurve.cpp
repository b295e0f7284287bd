/*
 * Implements curves derived from a base curve, by a linear or bent map or by a sideways offset,
 * and a curve that is a single point. A derived curve's implicit parameter is the base's own
 * parameter: evaluation asks the base there and then alters the point and derivatives it returns.
 * Bounding boxes take a parallel path, from ComputeBaseBox through the curve's own change to
 * PlaceBox, which applies the curve's transformation last. A missing base makes evaluation
 * undefined and a copy incomplete. The makers refuse bad arguments before construction, since the
 * constructors have no status to return.
 */
#include "rkgeom/curves/RkgProceduralCurve.h"

#include <algorithm>
#include <cmath>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

bool IsFinitePoint(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

// Curves on a base -------------------------------------------------------------

RkgBasedCurve::RkgBasedCurve(RkgCurve* baseCurve) : RkgCurve(3), base(baseCurve) {
    // The curve starts out over the same interval as its base, so both parameters agree at first.
    // Without a base, [0, 1] stands in.
    SetParam(RkgParam1d(baseCurve != nullptr ? baseCurve->GetInterval() : Interval(0.0, 1.0)));
}

RkgBasedCurve::RkgBasedCurve(const RkgBasedCurve& other) : RkgCurve(other), base() {
    // The base is cloned rather than taken over by the member list. CreateCopy in the derived
    // classes then tests whether the new curve ended up with a base.
    palvex::detail::CloneReference(other.base, base);
}

RkgBasedCurve::~RkgBasedCurve() = default;

bool RkgBasedCurve::IsExtendable() const {
    // The curve has no points of its own beyond the base, so it can be extended only where the
    // base can.
    return base && base->IsExtendable();
}

Interval RkgBasedCurve::GetNaturalRange() const {
    return base ? base->GetInterval() : Interval(0.0, 1.0);
}

// Gives the base's box over the part that this curve's range covers, before any map, offset or
// transformation.
std::int32_t RkgBasedCurve::ComputeBaseBox(const Interval& range, Box3& out) const {
    out = Box3();
    // Written as a negation so that a NaN bound is refused together with a reversed range.
    if (!(range.min <= range.max)) {
        return RkgStatusEmptyInterval;
    }
    if (!base) {
        return RkgStatusUndefined;
    }
    // The range is in this curve's parameter and the base expects its own. A reversed
    // parametrization swaps the ends, so they are put in order before the interval is built.
    const double s0 = MapParameter(range.min);
    const double s1 = MapParameter(range.max);
    return base->ComputeBoundingBox(Interval(std::fmin(s0, s1), std::fmax(s0, s1)), out);
}

// Callers pass an emptied out, to which the corners are added. A rotated box is enclosed again
// along the axes, so the result can be larger than the curve needs.
void RkgBasedCurve::PlaceBox(const Box3& local, Box3& out) const {
    const RkgTransformation* transformation = GetTransformationData();
    if (transformation == nullptr) {
        out = local;
        return;
    }
    for (int corner = 0; corner < 8; ++corner) {
        const Point3 p((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                       (corner & 4) ? local.max.z : local.min.z);
        Box3AddPoint(out, transformation->TransformPoint(p), corner != 0);
    }
}

// Transformed curve ------------------------------------------------------------

RkgTransformedCurve::RkgTransformedCurve(RkgCurve* baseCurve, const RkgLinearFunction3d& f)
    : RkgBasedCurve(baseCurve), function(f), nonLinear(false), nonLinearFunction() {}

RkgTransformedCurve::RkgTransformedCurve(RkgCurve* baseCurve, const RkgNonLinearFunction3d& f)
    : RkgBasedCurve(baseCurve), function(), nonLinear(true), nonLinearFunction(f) {}

RkgTransformedCurve::~RkgTransformedCurve() = default;

std::int32_t RkgTransformedCurve::EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide,
                                                   Point3* out) const {
    if (!base) {
        return RkgStatusUndefined;
    }
    // Checked before the base is evaluated, because the local array below holds only kMaxOrder + 1
    // entries.
    if (nonLinear && order > RkgNonLinearFunction3d::kMaxOrder) {
        return RkgStatusUndefined;
    }
    // The side is handed on, so at a corner of the base the derivatives come from the requested
    // side.
    const std::int32_t status = base->Evaluate(s, order, nullptr, 1, out, leftSide);
    if (status != RkgStatusSuccess) {
        return status;
    }
    if (nonLinear) {
        Point3 along[RkgNonLinearFunction3d::kMaxOrder + 1];
        // The map reads the base's derivatives from this copy while it writes its results to out.
        std::copy(out, out + order + 1, along);
        return nonLinearFunction.ApplyAlongCurve(along, order, out) ? RkgStatusSuccess : RkgStatusUndefined;
    }
    out[0] = function.ApplyToPoint(out[0]);
    for (std::uint32_t k = 1; k <= order; ++k) {
        // Derivatives of a linear image are the matrix times the base's derivatives; the
        // translation belongs to the point alone.
        out[k] = function.ApplyToVector(out[k]);
    }
    return RkgStatusSuccess;
}

std::int32_t RkgTransformedCurve::ComputeBoundingBox(const Interval& range, Box3& out) const {
    Box3 baseBox;
    const std::int32_t status = ComputeBaseBox(range, baseBox);
    // Emptied before the status test, so a failed call leaves no earlier box behind.
    out = Box3();
    if (status != RkgStatusSuccess) {
        return status;
    }
    Box3 local;
    if (nonLinear) {
        local = nonLinearFunction.ApplyToBox(baseBox);
    }
    // Runs only for the linear function, whose image of a box is bounded by the images of its
    // corners. The bent map can have extremes between corners and is bounded by ApplyToBox above.
    for (int corner = 0; corner < 8 && !nonLinear; ++corner) {
        const Point3 p((corner & 1) ? baseBox.max.x : baseBox.min.x, (corner & 2) ? baseBox.max.y : baseBox.min.y,
                       (corner & 4) ? baseBox.max.z : baseBox.min.z);
        Box3AddPoint(local, function.ApplyToPoint(p), corner != 0);
    }
    PlaceBox(local, out);
    return RkgStatusSuccess;
}

RkgCurve* RkgTransformedCurve::CreateCopy() const {
    // The copy is checked for a base because copying the base is a separate step that can leave it
    // null.
    return palvex::detail::CopyIfComplete(*this, [](const RkgTransformedCurve& copy) { return bool(copy.base); });
}

// Offset curve -----------------------------------------------------------------

RkgOffsetCurve::RkgOffsetCurve(RkgCurve* baseCurve, const Point3& normal, double offset)
    : RkgBasedCurve(baseCurve), planeNormal(normal), distance(offset) {
    // A normal already unit within rounding is kept as it is: normalised
    // again it moves in its last bits, so a written curve would not read back
    // the same.
    if (std::fabs(std::sqrt(Vector3Dot(planeNormal, planeNormal)) - 1.0) > 8.0 * 2.220446049250313e-16) {
        Vector3Normalize(planeNormal);
    }
}

RkgOffsetCurve::~RkgOffsetCurve() = default;

// The offset direction is the unit vector along C' x N, so a positive distance lies to the right
// of travel when seen against the normal: tangent (1, 0, 0) and normal (0, 0, 1) give (0, -1, 0).
std::int32_t RkgOffsetCurve::EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide,
                                              Point3* out) const {
    // Formulas exist up to the second derivative only.
    if (!base || order > 2) {
        return RkgStatusUndefined;
    }
    // The direction already depends on C', so each order needs one more derivative of the base:
    // order 2 reads b[0] to b[3].
    Point3 b[4];
    const std::int32_t status = base->Evaluate(s, order + 1, nullptr, 1, b, leftSide);
    if (status != RkgStatusSuccess) {
        return status;
    }
    // w = C' x N and its derivatives; the direction is u = w / L.
    const Point3 w = Vector3Cross(b[1], planeNormal);
    const double length = std::sqrt(Vector3Dot(w, w));
    // With no tangent, or one parallel to the normal, there is no direction to offset along. The
    // negated test also catches NaN.
    if (!(length > 1e-300)) {
        return RkgStatusUndefined;
    }
    const Point3 u = Vector3Scale(w, 1.0 / length);
    // For a circle of radius 2 run counterclockwise about the normal, with distance 1, C = (2, 0,
    // 0) and C' = (0, 2, 0) give w = (2, 0, 0), u = (1, 0, 0) and the point (3, 0, 0).
    out[0] = Vector3Add(b[0], Vector3Scale(u, distance));
    if (order == 0) {
        return RkgStatusSuccess;
    }
    const Point3 w1 = Vector3Cross(b[2], planeNormal);
    // This is L', since L is the length of w and u its unit vector. Removing u L' from w' leaves
    // just the turning of the direction. On the circle above, u' is (0, 1, 0) and the derivative
    // (0, 3, 0), that of radius 3.
    const double l1 = Vector3Dot(u, w1);
    const Point3 u1 = Vector3Scale(Vector3Difference(w1, Vector3Scale(u, l1)), 1.0 / length);
    out[1] = Vector3Add(b[1], Vector3Scale(u1, distance));
    if (order == 1) {
        return RkgStatusSuccess;
    }
    // L u' = w' - u L'; differentiated: L u'' = w'' - u' L' - u L'' - L' u'.
    const Point3 w2 = Vector3Cross(b[3], planeNormal);
    // L'' is the derivative of u . w', which gives u' . w' + u . w''. On the circle these are 2
    // and -2 and cancel.
    const double l2 = Vector3Dot(u1, w1) + Vector3Dot(u, w2);
    const Point3 numerator =
        Vector3Difference(Vector3Difference(w2, Vector3Scale(u1, 2.0 * l1)), Vector3Scale(u, l2));
    // The numerator is L u'', so the division by length is joined with the distance here.
    out[2] = Vector3Add(b[2], Vector3Scale(numerator, distance / length));
    return RkgStatusSuccess;
}

std::int32_t RkgOffsetCurve::ComputeBoundingBox(const Interval& range, Box3& out) const {
    Box3 local;
    const std::int32_t status = ComputeBaseBox(range, local);
    out = Box3();
    if (status != RkgStatusSuccess) {
        return status;
    }
    // The offset moves a point by exactly |distance| in some direction, so no coordinate changes
    // by more than that and the grown box holds the curve whatever the normal is.
    const double grow = std::fabs(distance);
    local.min = Vector3Difference(local.min, Point3(grow, grow, grow));
    local.max = Vector3Add(local.max, Point3(grow, grow, grow));
    PlaceBox(local, out);
    return RkgStatusSuccess;
}

RkgCurve* RkgOffsetCurve::CreateCopy() const {
    return palvex::detail::CopyIfComplete(*this, [](const RkgOffsetCurve& copy) { return bool(copy.base); });
}

// Degenerate curve -------------------------------------------------------------

RkgDegenerateCurve::RkgDegenerateCurve(const Point3& p, std::uint32_t dimension) noexcept
    : RkgCurve(dimension), point(dimension == 2 ? Point3(p.x, p.y, 0.0) : p) {
    // A single point needs a single parameter, so the interval has no length.
    SetParam(RkgParam1d(Interval(0.0, 0.0)));
}

RkgDegenerateCurve::~RkgDegenerateCurve() = default;

std::int32_t RkgDegenerateCurve::EvaluateImplicit(double, std::uint32_t order, std::uint8_t, Point3* out) const {
    out[0] = point;
    // The point does not move with the parameter, so every derivative is zero.
    for (std::uint32_t k = 1; k <= order; ++k) {
        out[k] = Point3();
    }
    return RkgStatusSuccess;
}

std::int32_t RkgDegenerateCurve::ComputeBoundingBox(const Interval& range, Box3& out) const {
    out = Box3(point, point);
    return range.min <= range.max ? RkgStatusSuccess : RkgStatusEmptyInterval;
}

RkgCurve* RkgDegenerateCurve::CreateCopy() const {
    return new RkgDegenerateCurve(*this);
}

std::int32_t RkgDegenerateCurve::ApplyTransform(const RkgAxis2Placement& placement, const Point3* scale) {
    const RkgTransformation* own = GetTransformationData();
    double m[9];
    Point3 t;
    PlacementScaleAffine(placement, scale, m, t);
    // The curve's own transformation acts first and the new placement after it, the order in which
    // they would apply to an evaluated point.
    const Point3 world = own != nullptr ? own->TransformPoint(point) : point;
    point = Vector3Add(AffineApply(m, world), t);
    // The point now contains the old transformation, so a default one replaces it. This must
    // follow the use of own above.
    SetTransformationData(RkgTransformation());
    return RkgStatusSuccess;
}

std::int32_t RkgDegenerateCurve::FindFeet(double lo, double, const Point3&, double* parameters,
                                          std::uint32_t& count) const {
    // Every parameter gives the same point, so the lower end serves as the one foot whatever point
    // is asked for.
    parameters[0] = lo;
    count = 1;
    return RkgStatusSuccess;
}

// Makers -----------------------------------------------------------------------

std::int32_t MakeTransformedCurve(RkgCurve* base, const RkgLinearFunction3d& function, RkgCountedPtr<RkgCurve>& out) {
    // Emptied first, so a refused call returns null and not the caller's earlier curve.
    out = nullptr;
    for (double v : function.matrix) {
        if (!std::isfinite(v)) {
            return RkgStatusBadArgument;
        }
    }
    if (base == nullptr || !IsFinitePoint(function.translation)) {
        return RkgStatusBadArgument;
    }
    out = new RkgTransformedCurve(base, function);
    return RkgStatusSuccess;
}

std::int32_t MakeTransformedCurve(RkgCurve* base, const RkgLinearFunction3d& function, RkgCurve*& out) {
    // The raw-pointer form runs the counted maker, which keeps the argument checks in one place.
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgCurve>& held) { return MakeTransformedCurve(base, function, held); });
}

std::int32_t MakeTransformedCurve(RkgCurve* base, const RkgNonLinearFunction3d& function,
                                  RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    // IsFinite covers d2 and both linear parts, so one test does what the linear maker does entry
    // by entry.
    if (base == nullptr || !function.IsFinite()) {
        return RkgStatusBadArgument;
    }
    out = new RkgTransformedCurve(base, function);
    return RkgStatusSuccess;
}

std::int32_t MakeOffsetCurve(RkgCurve* base, const Point3& planeNormal, double distance,
                             RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    const double length = std::sqrt(Vector3Dot(planeNormal, planeNormal));
    // The normal may have any length above 1e-12, as the constructor scales it to unit length. The
    // negated comparison refuses NaN, and the finite test refuses a length that overflowed.
    if (base == nullptr || base->GetDimension() != 3 || !(length > 1e-12) || !std::isfinite(length) ||
        !std::isfinite(distance)) {
        return RkgStatusBadArgument;
    }
    out = new RkgOffsetCurve(base, planeNormal, distance);
    return RkgStatusSuccess;
}

std::int32_t MakeOffsetCurve(RkgCurve* base, const Point3& planeNormal, double distance, RkgCurve*& out) {
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgCurve>& held) { return MakeOffsetCurve(base, planeNormal, distance, held); });
}

std::int32_t MakeDegenerateCurve(const Point3& point, std::uint32_t dimension, RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    if ((dimension != 2 && dimension != 3) || !IsFinitePoint(point)) {
        return RkgStatusBadArgument;
    }
    out = new RkgDegenerateCurve(point, dimension);
    return RkgStatusSuccess;
}

std::int32_t MakeDegenerateCurve(const Point3& point, std::uint32_t dimension, RkgCurve*& out) {
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgCurve>& held) { return MakeDegenerateCurve(point, dimension, held); });
}
