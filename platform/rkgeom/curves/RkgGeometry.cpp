/*
 * Evaluates curves and surfaces through a parameter map and a transformation laid over a kind's
 * own coordinates, and finds the feet of a point on them. Outside the closed-form shortcuts, an
 * evaluation maps the caller's parameter, calls EvaluateImplicit, rescales the derivatives by the
 * map's coefficients and applies the transformation. A projection asks the kind for closed-form
 * feet first and, on RkgStatusNotOffered, falls back to seeds polished by Newton; the records are
 * then merged, sorted by distance and trimmed. Results travel through out parameters beside a
 * status code. A thread-local carry lets foot solves on one surface reuse their last grid.
 */
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgSurfaceFoot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <typeinfo>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgElementaryCurveEvaluator.h"
#include "rkgeom/occt/RkgOcctBridge.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgClosedFormGrid.h"

namespace {

// Relative tolerance of parameter and range comparisons.
constexpr double kRelative = 1e-12;
// Newton steps before a start point counts as stalled.
constexpr int kNewtonIterations = 60;
// Span centres that seed a B-spline surface's nearest foot.
constexpr std::uint32_t kSpanSeeds = 4;

// False for both infinities as well as for NaN, so a value that passes can enter the arithmetic
// below without a further test.
bool IsNumber(double value) { return std::isfinite(value); }

// For the range 0 to 2, 3 gives 2 and -1 gives 0. A NaN fails both comparisons and comes back as
// NaN, so callers test the parameter first.
double Clamp(double t, const Interval& range) { return std::min(std::max(t, range.min), range.max); }

// A null scale means no scaling and passes. Negative factors pass too, as mirrors; a zero factor
// would flatten the geometry and leave the transformation without an inverse.
bool ValidScale(const Point3* scale) {
    if (scale == nullptr) {
        return true;
    }
    const double c[3] = {scale->x, scale->y, scale->z};
    for (double v : c) {
        if (!IsNumber(v) || v == 0.0) {
            return false;
        }
    }
    return true;
}

// Applies the transformation to a point and its derivatives in place. Inline
// in the evaluations: a call costs as much as the product for a point.
[[gnu::always_inline]] inline std::int32_t TransformDerivatives(const RkgTransformation* transformation, std::uint32_t count, Point3* values,
                                  std::uint32_t pointIndex) {
    // A null transformation stands for the identity: the values stay as they are.
    if (transformation == nullptr) {
        return RkgStatusSuccess;
    }
    // A homogeneous transformation does not act linearly on derivatives, so the product below
    // would be wrong for them. The refusal comes before the first write, and the caller's values
    // are still the untransformed ones.
    if (transformation->IsHomogeneous()) {
        return RkgStatusUndefined;
    }
    // Read once into locals: the values cannot alias them, so they stay in
    // registers across the loop.
    const double* m = transformation->GetLinearPart();
    const double m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3], m4 = m[4], m5 = m[5], m6 = m[6], m7 = m[7], m8 = m[8];
    for (std::uint32_t k = 0; k < count; ++k) {
        // Copied before the write: the three sums need the old coordinates, and values[k] is
        // replaced by their result.
        const Point3 v = values[k];
        values[k] = Point3(m0 * v.x + m1 * v.y + m2 * v.z, m3 * v.x + m4 * v.y + m5 * v.z, m6 * v.x + m7 * v.y + m8 * v.z);
    }
    // The translation is constant, so its derivatives are zero: it belongs to the point's entry
    // and would corrupt a derivative's.
    values[pointIndex] = Vector3Add(values[pointIndex], transformation->GetTranslation());
    return RkgStatusSuccess;
}

// The inverse of a similarity on a point: rotation transposed, lengths divided.
Point3 InverseSimilarity(const RkgTransformation& transformation, const Point3& point) {
    double m[9];
    Point3 t;
    transformation.GetAffine(m, t);
    // The translation comes off before the rotation is undone, in the reverse order of
    // TransformDerivatives, which adds it last.
    const Point3 d = Vector3Difference(point, t);
    const double f = transformation.GetLengthFactor();
    return Point3((m[0] * d.x + m[3] * d.y + m[6] * d.z) / (f * f), (m[1] * d.x + m[4] * d.y + m[7] * d.z) / (f * f),
                  (m[2] * d.x + m[5] * d.y + m[8] * d.z) / (f * f));
}

// Insertion sort: the record lists are a few entries long, and std::sort's
// unrolled paths trip array-bounds analysis on fixed arrays.
template <class T, class Less>
void SortRecords(T* records, std::uint32_t count, Less less) {
    // Records before i are sorted already. The value moves left past strictly greater ones only,
    // so equal records keep their order and a count of 0 or 1 does nothing.
    for (std::uint32_t i = 1; i < count; ++i) {
        const T value = records[i];
        std::uint32_t j = i;
        for (; j > 0 && less(value, records[j - 1]); --j) {
            records[j] = records[j - 1];
        }
        records[j] = value;
    }
}

// Surface feet by distance, then parameters.
bool NearerRecord(const SurfaceProjectionResult& a, const SurfaceProjectionResult& b) {
    // Exact comparisons keep this a strict ordering, which a tolerance would break. The parameters
    // settle ties, so equally distant feet come out in a fixed order whatever order they were
    // found in.
    if (a.distance != b.distance) {
        return a.distance < b.distance;
    }
    if (a.uv.x != b.uv.x) {
        return a.uv.x < b.uv.x;
    }
    return a.uv.y < b.uv.y;
}

// The frame that takes world points to the placement's coordinates.
RkgAxis2Placement InverseFrame(const RkgAxis2Placement& frame) {
    const Point3& x = frame.GetXDirection();
    const Point3& y = frame.GetYDirection();
    const Point3& z = frame.GetZDirection();
    RkgAxis2Placement inverse;
    // The transposed axes are the inverse rotation when the frame is orthonormal; callers check
    // that with Orthonormal. The origin is left at zero here because the next step needs the
    // rotation alone.
    inverse.SetFrame(Point3(), Point3(x.x, y.x, z.x), Point3(x.y, y.y, z.y), Point3(x.z, y.z, z.z));
    // The inverse of x -> R x + o is x -> R^T x - R^T o. For a frame at (5, 0, 0) with the
    // standard axes the inverse's origin is (-5, 0, 0).
    const Point3 origin = Vector3Negate(inverse.ToGlobalVector(frame.GetOrigin()));
    inverse.SetFrame(origin, inverse.GetXDirection(), inverse.GetYDirection(), inverse.GetZDirection());
    return inverse;
}

// The oriented box of a local axis-aligned box in the frame.
OrientedBox3 OrientedFromLocal(const RkgAxis2Placement& frame, const Box3& local) {
    OrientedBox3 box;
    box.xAxis = frame.GetXDirection();
    box.yAxis = frame.GetYDirection();
    box.zAxis = frame.GetZDirection();
    const Point3& o = frame.GetOrigin();
    // The ranges of an oriented box are measured along its axes from the world origin, not from
    // the frame's, so the origin's coordinate along the axis is added. A local x range of 0 to 2
    // in a frame at (5, 0, 0) becomes 5 to 7.
    box.xRange = Interval(local.min.x + Vector3Dot(o, box.xAxis), local.max.x + Vector3Dot(o, box.xAxis));
    box.yRange = Interval(local.min.y + Vector3Dot(o, box.yAxis), local.max.y + Vector3Dot(o, box.yAxis));
    box.zRange = Interval(local.min.z + Vector3Dot(o, box.zAxis), local.max.z + Vector3Dot(o, box.zAxis));
    return box;
}

// Whether the frame's axes are orthonormal (a frame for an oriented box).
bool Orthonormal(const RkgAxis2Placement& frame) {
    const Point3& x = frame.GetXDirection();
    const Point3& y = frame.GetYDirection();
    const Point3& z = frame.GetZDirection();
    // The bound applies to squared lengths and to cosines. A frame that misses it is not inverted
    // by transposing its axes, and the oriented boxes then fall back to the world axes.
    const double tol = 1e-12;
    return std::fabs(Vector3Dot(x, x) - 1.0) < tol && std::fabs(Vector3Dot(y, y) - 1.0) < tol &&
           std::fabs(Vector3Dot(z, z) - 1.0) < tol && std::fabs(Vector3Dot(x, y)) < tol &&
           std::fabs(Vector3Dot(y, z)) < tol && std::fabs(Vector3Dot(x, z)) < tol;
}

// The record of the foot at uv: point, du, dv, duu, duv, dvv, normal,
// vector to the point.
// The unit normal du x dv at a point, where it is not lost in rounding
// against the derivatives' and the point's size; false (out untouched) at a
// pole or apex.
bool RegularNormal(const Point3& point, const Point3& du, const Point3& dv, Point3& out) {
    // A magnitude for the point itself: far from the origin the derivatives carry rounding in
    // proportion to the coordinates, so the threshold has to grow with them.
    const double size = 1.0 + std::fabs(point.x) + std::fabs(point.y) + std::fabs(point.z);
    Point3 normal = Vector3Cross(du, dv);
    const double scaleUV = std::sqrt(Vector3Dot(du, du) * Vector3Dot(dv, dv));
    // The cross product must exceed 1e-12 of |du| |dv| and of a floor set by the point's size. For
    // du = (1, 0, 0) and dv = (0, 2, 0) at the origin its length is 2 against 2e-12, and the
    // normal is (0, 0, 1). Written as a negated test so that a NaN also answers false.
    if (!(std::sqrt(Vector3Dot(normal, normal)) > 1e-12 * std::max(scaleUV, size * size * 1e-6))) {
        return false;
    }
    out = normal;
    Vector3Normalize(out);
    return true;
}

// The unit normal of an order 2 grid at uv (poles and apices from the mixed
// derivative); EvaluateNormal's answer without evaluating again.
std::int32_t NormalFromGrid(const RkgSurface& surface, const Point2& uv, const Point3* grid, Point3& out);

// Evaluates at uv with extension allowed, so uv is taken as given and not clamped here. On a
// failed evaluation out is left untouched.
std::int32_t FillSurfaceRecord(const RkgSurface& surface, const Point2& uv, const Point3& point,
                               const double* tolerance, SurfaceProjectionResult& out) {
    Point3 foot[9];
    const std::int32_t status = surface.Evaluate(uv, 2, tolerance, 1, foot);
    if (status != RkgStatusSuccess) {
        return status;
    }
    out = SurfaceProjectionResult();
    out.uv = uv;
    out.info = 0;
    // An order 2 grid is three by three, indexed i * 3 + j for the i-th derivative in u and the
    // j-th in v. That puts du at 3, dv at 1, duu at 6, duv at 4 and dvv at 2.
    out.vectors[0] = foot[0];
    out.vectors[1] = foot[3];
    out.vectors[2] = foot[1];
    out.vectors[3] = foot[6];
    out.vectors[4] = foot[4];
    out.vectors[5] = foot[2];
    // The status is not passed on: a foot without a defined normal is still a foot, and its normal
    // then stays the default Point3 that NormalFromGrid writes first.
    NormalFromGrid(surface, uv, foot, out.vectors[6]);
    out.vectors[7] = Vector3Difference(point, foot[0]);
    out.distance = std::sqrt(Vector3Dot(out.vectors[7], out.vectors[7]));
    return RkgStatusSuccess;
}

// Exact equality: it holds for parameters that were clamped onto a bound and so carry its very
// bits, while one a rounding step inside counts as interior.
bool OnBoundary(const Box2& domain, const Point2& uv) {
    return uv.x == domain.min.x || uv.x == domain.max.x || uv.y == domain.min.y || uv.y == domain.max.y;
}

// Adds a foot unless its point is there already: one point reached twice
// (a seam, a pole) answers once, by its lowest parameters.
void AddSurfaceRecord(const SurfaceProjectionResult& record, RkgArray<SurfaceProjectionResult>& records) {
    for (std::uint32_t j = 0; j < records.size; ++j) {
        const SurfaceProjectionResult& other = records.data[j];
        const double size =
            1.0 + std::fabs(other.vectors[0].x) + std::fabs(other.vectors[0].y) + std::fabs(other.vectors[0].z);
        // Points are compared, not parameters, since a seam or pole has distant parameters for one
        // point. The tolerance is relative: 1e-10 at the origin and about 1e-8 at a coordinate of
        // 100.
        if (Point3Distance(other.vectors[0], record.vectors[0]) <= 1e-10 * size) {
            if (record.uv.x < other.uv.x || (record.uv.x == other.uv.x && record.uv.y < other.uv.y)) {
                records.data[j] = record;
            }
            return;
        }
    }
    records.Append(record);
}

// Relative for large parameters and absolute near zero: around 1 two values match within 3e-10,
// around 0 within 1e-10.
bool SameParameter(double a, double b) { return std::fabs(a - b) <= 1e-10 * (1.0 + std::fabs(a) + std::fabs(b)); }

}  // namespace

namespace palvex::detail {

// Gives the holder a curve it alone refers to before it changes one in place. A null pointer or a
// sole reference needs no copy and answers true. On a failed clone the answer is false and the
// pointer still names the shared curve.
bool UnshareCurve(RkgCountedPtr<RkgCurve>& curve) {
    if (!curve || curve->GetReferenceCount() <= 1) {
        return true;
    }
    RkgCountedPtr<RkgCurve> copy;
    if (curve->Clone(copy) != RkgStatusSuccess) {
        return false;
    }
    curve = copy;
    return true;
}

// The surface counterpart of UnshareCurve, with the same answers: true for null or a sole
// reference, false with the pointer unchanged when the clone fails.
bool UnshareSurface(RkgCountedPtr<RkgSurface>& surface) {
    if (!surface || surface->GetReferenceCount() <= 1) {
        return true;
    }
    RkgCountedPtr<RkgSurface> copy;
    if (surface->Clone(copy) != RkgStatusSuccess) {
        return false;
    }
    surface = copy;
    return true;
}

void ScaleReferencedCurve(RkgCountedPtr<RkgCurve>& curve, double factor) {
    UnshareCurve(curve);
    const Point3 scale(factor, factor, factor);
    if (curve) {
        curve->Transform(RkgAxis2Placement(), &scale);
    }
}

}  // namespace palvex::detail

RkgGeometry::~RkgGeometry() = default;

// ---------------------------------------------------------------------------
// Curves

RkgCurve::RkgCurve(std::uint32_t curveDimension) noexcept
    : dimension(curveDimension == 2 ? 2 : 3), hasTransformation(false), reversed(false), param(), transformation() {}

RkgCurve::~RkgCurve() = default;

bool RkgCurve::HasSpecialForm() const { return false; }

// Besides its own type a curve answers to the two general curve types, so a caller can test for
// any curve without knowing the kind.
bool RkgCurve::IsOfType(std::uint32_t type) const {
    return type == GetType() || type == RkgTypeCurve || type == RkgTypeCurveBase;
}

std::int32_t RkgCurve::Evaluate(double t, std::uint32_t order, const double*, std::uint8_t extend, Point3* out,
                                std::uint8_t leftSide) const {
    // The decided line: the closed form on t itself, with no other test than
    // the call's own (t within the finite range, or a number when extended).
    // Anything else, or an undecided object, takes the guarded path.
    if (closedForm.Ready() && order <= 2 && out != nullptr &&
        (extend != 0 ? IsNumber(t) : t >= param.GetInterval().min && t <= param.GetInterval().max)) [[likely]] {
        // No parameter map, clamping or flattening is needed here, because DecideClosedForm grants
        // the shortcut only to lines for which those steps would change nothing. leftSide does not
        // matter either, as a line has the same derivatives on both sides. A NaN parameter fails
        // both tests above and is refused in EvaluateGuarded.
        palvex::detail::LineInWorld(t, 1.0, order, placedFrame, out);
        return RkgStatusSuccess;
    }
    return EvaluateGuarded(t, order, extend, out, leftSide);
}

// Each condition stands for a step that Evaluate's shortcut omits: dimension 3 for the flattening,
// no parameter mapping for the derivative factors, an affine frame for the homogeneous case. The
// finite bounds make the plain range test there enough to rule out an infinite t.
void RkgCurve::DecideClosedForm() const noexcept {
    const Interval& range = param.GetInterval();
    closedForm.Decide(palvex::detail::IsExactLine(*this) && dimension == 3 && placedFrame.affine &&
                      !param.HasParameterMapping() && IsNumber(range.min) && IsNumber(range.max));
}

std::int32_t RkgCurve::EvaluateGuarded(double t, std::uint32_t order, std::uint8_t extend, Point3* out,
                                       std::uint8_t leftSide) const {
    // Decided on the first guarded call and before the arguments are tested, so even a rejected
    // call leaves the verdict behind for the next one.
    if (!closedForm.Decided()) {
        DecideClosedForm();
    }
    if (out == nullptr || !IsNumber(t)) {
        return RkgStatusBadArgument;
    }
    // A line of exactly that class with the identity map, t inside its range
    // (or extended): the closed form on t itself, neither clamped nor mapped.
    if (order <= 2 && placedFrame.affine && !param.HasParameterMapping() &&
        (extend != 0 || (t >= param.GetInterval().min && t <= param.GetInterval().max)) &&
        palvex::detail::IsExactLine(*this)) [[likely]] {
        palvex::detail::LineInWorld(t, 1.0, order, placedFrame, out);
        palvex::detail::FlattenIfPlanar(dimension, order, out);
        return RkgStatusSuccess;
    }
    // Without extension a parameter outside the range is moved to the nearer end and not refused:
    // on 0 to 2, t = 3 answers with the point and derivatives at 2.
    double callerT = t;
    if (extend == 0) {
        // Clamp's bounds in the form of maxsd / minsd.
        const Interval& range = param.GetInterval();
        callerT = callerT > range.min ? callerT : range.min;
        callerT = callerT < range.max ? callerT : range.max;
    }
    // Lines, circles and ellipses of exactly their classes answer here in
    // closed form from the world frame, with no call.
    if (order <= 2 && placedFrame.affine) [[likely]] {
        std::int32_t status = RkgStatusSuccess;
        if (palvex::detail::EvaluateElementaryCurve(*this, param, callerT, order, placedFrame, dimension, out,
                                                    status)) {
            return status;
        }
    }
    return EvaluateOtherKinds(callerT, order, leftSide, out);
}

// The general path: the kind evaluates in its own parameter and coordinates, then the derivatives
// are converted to the caller's parameter and the whole is placed. callerT has been tested and,
// without extension, clamped by EvaluateGuarded.
std::int32_t RkgCurve::EvaluateOtherKinds(double callerT, std::uint32_t order, std::uint8_t leftSide,
                                          Point3* out) const {
    const double a = param.GetCoefficient();
    // A negative coefficient runs the kind's parameter against the caller's, so the caller's left
    // side is the kind's right side. Without the swap a kink would answer with the derivatives of
    // the wrong piece.
    const std::uint8_t side = a < 0.0 ? static_cast<std::uint8_t>(leftSide == 0) : leftSide;
    const std::int32_t status = EvaluateImplicit(param.MapParameter(callerT), order, side, out);
    if (status != RkgStatusSuccess) {
        return status;
    }
    // Scaling by powers of 1 changes nothing: the identity map skips it.
    if (a != 1.0) {
        // Chain rule for s = a t + b: the k-th derivative gains a^k. With a = -2 the first
        // derivative is multiplied by -2 and the second by 4; out[0] is the point and keeps its
        // value.
        double factor = 1.0;
        for (std::uint32_t k = 1; k <= order; ++k) {
            factor *= a;
            out[k] = Vector3Scale(out[k], factor);
        }
    }
    const std::int32_t transformed =
        hasTransformation ? TransformDerivatives(&transformation, order + 1, out, 0) : RkgStatusSuccess;
    if (transformed == RkgStatusSuccess) {
        // Flattening waits for a successful transformation; when that is refused, out still holds
        // the values in the kind's own coordinates and the status tells the caller not to use
        // them.
        palvex::detail::FlattenIfPlanar(dimension, order, out);
    }
    return transformed;
}

void RkgCurve::GetInterval(Interval& out) const {
    out = param.GetInterval();
}

// Chooses which part of the curve is in use, unlike SetParameterInterval, which lays new parameter
// values over it through MapOnto. The curve stays unchanged unless the tests all pass.
std::int32_t RkgCurve::SetInterval(const Interval& range) {
    if (!IsNumber(range.min) || !IsNumber(range.max)) {
        return RkgStatusBadArgument;
    }
    // The negated form refuses an empty as well as a reversed range.
    if (!(range.min < range.max)) {
        return RkgStatusEmptyInterval;
    }
    // A periodic curve may cover one period at most. The relative slack of 1e-12 admits a full
    // turn whose ends were rounded.
    if (IsPeriodic() && range.max - range.min > GetPeriod() * (1.0 + kRelative)) {
        return RkgStatusEmptyInterval;
    }
    if (!IsExtendable()) {
        const Interval natural = GetNaturalRange();
        const double s0 = param.MapParameter(range.min);
        // The range is judged in the kind's own parameter, where the natural range is given. Under
        // a reversing map s0 is greater than s1, hence the min and max below.
        const double s1 = param.MapParameter(range.max);
        const double tol = kRelative * (1.0 + std::fabs(natural.min) + std::fabs(natural.max));
        // With a natural range of 0 to 1 and the identity map, a range of 0 to 2 gives s1 = 2
        // against a bound of 1 + 2e-12 and is refused.
        if (std::min(s0, s1) < natural.min - tol || std::max(s0, s1) > natural.max + tol) {
            return RkgStatusEmptyInterval;
        }
    }
    MutableParam().SetRange(range);
    return RkgStatusSuccess;
}

std::int32_t RkgCurve::SetParameterInterval(const Interval& range) {
    if (!IsNumber(range.min) || !IsNumber(range.max)) {
        return RkgStatusBadArgument;
    }
    // Just the finiteness is tested here; whether the range itself is acceptable is MapOnto's
    // decision, whose status is returned.
    return MutableParam().MapOnto(range);
}

std::int32_t RkgCurve::ComputeBoundingBox(const Interval& range, Box3& out) const {
    out = Box3();
    // A range of a single parameter is accepted and gives the box of one point; a reversed range
    // or a NaN bound is refused, with out already reset.
    if (!(range.min <= range.max)) {
        return RkgStatusEmptyInterval;
    }
    // The ends: exact for kinds without interior extremes (lines); the
    // others override.
    Point3 p;
    // Extension is on because the range may reach past the curve's interval: clamping would give
    // the box of a shorter piece.
    std::int32_t status = Evaluate(range.min, 0, nullptr, 1, &p);
    if (status != RkgStatusSuccess) {
        return status;
    }
    // The flag is false for the first point, which starts the box, and true for the next, which
    // enlarges it.
    Box3AddPoint(out, p, false);
    status = Evaluate(range.max, 0, nullptr, 1, &p);
    Box3AddPoint(out, p, true);
    return status;
}

// Builds the box along the axes of the curve's own placement, which can fit a tilted curve more
// closely than world axes. Curves without an orthonormal placement, and plane curves, get their
// world-axis box expressed as an oriented one. On failure out stays the empty box.
std::int32_t RkgCurve::ComputeOrientedBox(const Interval& range, OrientedBox3& out) const {
    OrientedBox3InitEmpty(out);
    const RkgAxis2Placement* placement = GetPlacement();
    RkgAxis2Placement frame = placement != nullptr && Orthonormal(*placement) && dimension == 3 ? *placement
                                                                                             : RkgAxis2Placement();
    Box3 local;
    if (placement == nullptr || !Orthonormal(*placement) || dimension != 3) {
        const std::int32_t status = ComputeBoundingBox(range, local);
        if (status == RkgStatusSuccess) {
            out = OrientedFromLocal(frame, local);
        }
        return status;
    }
    // The box of a copy carried into the placement's coordinates.
    RkgCountedPtr<RkgCurve> copy;
    // The curve itself is const and may be shared, so the move into the placement's coordinates is
    // done on a clone. There the placement's axes are the coordinate axes, and ComputeBoundingBox
    // measures along them.
    std::int32_t status = Clone(copy);
    if (status == RkgStatusSuccess) {
        status = copy->Transform(InverseFrame(frame), nullptr);
    }
    if (status == RkgStatusSuccess) {
        // The argument range is given in this curve's parameters; the copy is put on the same
        // interval so that range names the same piece there.
        status = copy->SetParameterInterval(GetInterval());
    }
    if (status == RkgStatusSuccess) {
        status = copy->ComputeBoundingBox(range, local);
    }
    if (status == RkgStatusSuccess) {
        out = OrientedFromLocal(frame, local);
    }
    return status;
}

// Judges by the diagonal of the bounding box, so a closed curve whose ends meet is not taken for a
// point. A curve whose box cannot be computed counts as not degenerate.
bool RkgCurve::IsDegenerate(const double* tolerance) const {
    Box3 box;
    if (ComputeBoundingBox(GetInterval(), box) != RkgStatusSuccess) {
        return false;
    }
    // The default grows with the position: 1e-10 for a box starting at the origin, about 1e-8 for
    // one starting at (100, 0, 0).
    const double tol = tolerance != nullptr ? *tolerance : 1e-10 * (1.0 + std::fabs(box.min.x) + std::fabs(box.min.y) +
                                                                     std::fabs(box.min.z));
    const Point3 diagonal = Box3Diagonal(box);
    return std::sqrt(Vector3Dot(diagonal, diagonal)) <= tol;
}

// The default for kinds without a closed form. This very status is what sends
// ProjectPointSearching to the global search; another failure would end the projection.
std::int32_t RkgCurve::FindFeet(double, double, const Point3&, double*, std::uint32_t& count) const {
    count = 0;
    return RkgStatusNotOffered;
}

std::int32_t RkgCurve::ProjectPoint(const Interval& range, const Point3& point, std::uint8_t all, const double* limit,
                                    const double* tolerance, std::uint8_t, RkgArray<CurveProjectionResult>& out) const {
    return ProjectPointSearching(range, point, all, limit, tolerance, true, out);
}

// A cheaper attempt for a point expected on a B-spline: it polishes the span seeds alone and
// leaves out the extremum search. Success with found at 0 means no answer by this route, not that
// the point is off the curve, so the caller still needs the full projection.
std::int32_t RkgCurve::ProjectPointBySpanSeeds(const Interval& range, const Point3& point, const double* tolerance,
                                               std::uint8_t& found, CurveProjectionResult& out) const {
    found = 0;
    if (GetType() != RkgTypeBSplineCurve) {
        return RkgStatusSuccess;
    }
    // With a zero limit a foot counts only if its distance is within the tolerance; with a null
    // tolerance it has to be exactly 0.
    const double limit = 0.0;
    RkgArray<CurveProjectionResult> feet;
    bool fromSeed = false;
    const std::int32_t status = ProjectPointSearching(range, point, 0, &limit, tolerance, false, feet, &fromSeed);
    // A record of an end itself may be one an extremum's foot would have
    // stood for; a seed's comes before them.
    if (status == RkgStatusSuccess && feet.size > 0 && fromSeed) {
        out = feet.data[0];
        found = 1;
    }
    return status;
}

// Collects candidate feet, closed-form or searched, turns each into a record through consider,
// adds the ends of the range, sorts by distance and copies out those within the limit. extrema is
// passed on to the global search. firstFromSearch, when given, tells whether the nearest record
// came from a candidate and not from an end.
std::int32_t RkgCurve::ProjectPointSearching(const Interval& range, const Point3& point, std::uint8_t all,
                                             const double* limit, const double* tolerance, bool extrema,
                                             RkgArray<CurveProjectionResult>& out, bool* firstFromSearch) const {
    if (firstFromSearch != nullptr) {
        *firstFromSearch = false;
    }
    // Cleared before the tests, so an early return leaves an empty list and not the caller's
    // previous records.
    out.size = 0;
    if (!IsNumber(point.x) || !IsNumber(point.y) || !IsNumber(point.z)) {
        return RkgStatusBadArgument;
    }
    if (!(range.min <= range.max)) {
        return RkgStatusEmptyInterval;
    }
    // A similarity keeps right angles, so a foot in the kind's coordinates is a foot in the world.
    // A non-uniform scale tilts them, and the closed form would name the wrong parameter; such
    // curves take the global search.
    const bool similar = !hasTransformation || transformation.IsSimilarity();
    // The point is carried back instead of the curve being carried forward: FindFeet knows the
    // kind without its transformation, and the feet's parameters are the same in both.
    const Point3 local = hasTransformation && similar ? InverseSimilarity(transformation, point) : point;
    const double s0 = param.MapParameter(range.min);
    const double s1 = param.MapParameter(range.max);
    double feet[kMaxFeet + 2];
    std::uint32_t count = 0;
    // Ordered, as a reversing map gives s0 above s1.
    std::int32_t status = similar ? FindFeet(std::min(s0, s1), std::max(s0, s1), local, feet, count)
                                  : RkgStatusNotOffered;
    // Kinds without a closed form search globally in the caller's parameter.
    const bool global = status == RkgStatusNotOffered;
    if (global) {
        // Unlike FindFeet, this search works with the world point and returns caller parameters,
        // so global also decides below whether the feet still have to be unmapped.
        status = FindGlobalFeet(range, point, tolerance, feet, count, extrema);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    const double ends[2] = {range.min, range.max};
    CurveProjectionResult records[kMaxFeet + 2];
    std::uint32_t kept = 0;
    // Adds one record unless its parameter is present already, or unless it is an end that is not
    // a foot. Both cases are successes that leave kept unchanged; a failed evaluation ends the
    // whole projection.
    auto consider = [&](double t, bool boundary) -> std::int32_t {
        const double period = IsPeriodic() ? GetPeriod() : 0.0;
        for (std::uint32_t k = 0; k < kept; ++k) {
            double other = records[k].parameter;
            // One point of a closed periodic curve answers once.
            if (period > 0.0) {
                // Moves the kept parameter by whole periods next to t before comparing. With
                // period 6, a record at 0 and t = 6: round(6 / 6) = 1, so 0 becomes 6 and the two
                // match.
                other += period * std::round((t - other) / period);
            }
            if (SameParameter(other, t)) {
                return RkgStatusSuccess;
            }
        }
        Point3 values[3];
        const std::int32_t evaluated = Evaluate(t, 2, tolerance, 1, values);
        if (evaluated != RkgStatusSuccess) {
            return evaluated;
        }
        const Point3 toPoint = Vector3Difference(point, values[0]);
        if (boundary) {
            // An end is a foot only where the distance grows inwards.
            const double slope = Vector3Dot(values[1], toPoint);
            if ((t == ends[0] && slope > 0.0) || (t == ends[1] && slope < 0.0)) {
                return RkgStatusSuccess;
            }
        }
        // The array has two places beyond kMaxFeet, kept for the two ends of the range.
        CurveProjectionResult& record = records[kept++];
        record = CurveProjectionResult();
        record.distance = std::sqrt(Vector3Dot(toPoint, toPoint));
        record.parameter = t;
        // Set for a foot at an end of the range, including one the search found there within
        // SameParameter's tolerance.
        record.flag = boundary || SameParameter(t, ends[0]) || SameParameter(t, ends[1]) ? 1 : 0;
        record.vectors[0] = values[0];
        record.vectors[1] = values[1];
        record.vectors[2] = values[2];
        record.vectors[3] = toPoint;
        return RkgStatusSuccess;
    };
    for (std::uint32_t k = 0; k < count; ++k) {
        const double t = global ? feet[k] : param.UnmapParameter(feet[k]);
        // A foot off the range by rounding is kept and clamped onto the end; one farther off
        // belongs to another part of the curve and is dropped. The ends considered later cover the
        // case where nothing inside remains.
        if (t < range.min - kRelative * (1.0 + std::fabs(range.min)) ||
            t > range.max + kRelative * (1.0 + std::fabs(range.max))) {
            continue;
        }
        const std::int32_t considered = consider(Clamp(t, range), false);
        if (considered != RkgStatusSuccess) {
            return considered;
        }
    }
    // The search's records, told from the ends' after the sort by their
    // parameters: an end is never kept beside a search record at its own.
    const std::uint32_t searchKept = kept;
    double searchParameters[kMaxFeet + 2];
    for (std::uint32_t k = 0; k < searchKept; ++k) {
        searchParameters[k] = records[k].parameter;
    }
    // The ends follow the feet, so an end that coincides with a foot is recognised as present and
    // the foot's record stands for both.
    for (double end : ends) {
        if (kept < kMaxFeet + 2) {
            const std::int32_t considered = consider(end, true);
            if (considered != RkgStatusSuccess) {
                return considered;
            }
        }
    }
    SortRecords(records, kept, [](const CurveProjectionResult& a, const CurveProjectionResult& b) {
        if (a.distance != b.distance) {
            return a.distance < b.distance;
        }
        // Equal distances are settled by the parameter, which makes the single answer for all == 0
        // independent of the order of the search.
        return a.parameter < b.parameter;
    });
    const double tol = tolerance != nullptr ? *tolerance : 0.0;
    for (std::uint32_t k = 0; k < kept; ++k) {
        // A null limit keeps every record. With a limit of 0.5 and a tolerance of 0.01, feet up to
        // 0.51 away remain.
        if (limit != nullptr && records[k].distance > tol + *limit) {
            continue;
        }
        out.Append(records[k]);
        if (all == 0) {
            break;
        }
    }
    if (firstFromSearch != nullptr && out.size > 0) {
        // Exact equality is enough: the parameters were copied from the records, and sorting moves
        // them without changing their bits.
        for (std::uint32_t k = 0; k < searchKept; ++k) {
            *firstFromSearch = *firstFromSearch || searchParameters[k] == out.data[0].parameter;
        }
    }
    return RkgStatusSuccess;
}

// Gathers start points and polishes each with Newton. The parameters returned are the caller's,
// may contain repeats and number kMaxFeet at most; ProjectPointSearching removes the repeats and
// those outside the range.
std::int32_t RkgCurve::FindGlobalFeet(const Interval& range, const Point3& point, const double* tolerance,
                                      double* parameters, std::uint32_t& count, bool extrema) const {
    count = 0;
    // A range of one parameter has no inside to search. The caller considers the ends itself, so
    // no foot is reported here.
    if (range.min == range.max) {
        return RkgStatusSuccess;
    }
    // A B-spline's variation follows its knots, which a uniform search can
    // step over: the spans that can hold the nearest point seed it first.
    RkgArray<double> candidates;
    if (GetType() == RkgTypeBSplineCurve) {
        palvex::detail::AppendCurveSpanSeeds(static_cast<const RkgBSplineCurve&>(*this), range, point, kSpanSeeds,
                                             candidates);
    }
    RkgArray<double> searched;
    const std::int32_t status = extrema ? palvex::detail::OcctCurveFeet(*this, range, point, searched)
                                        : RkgStatusSuccess;
    if (status != RkgStatusSuccess) {
        return status;
    }
    for (std::uint32_t k = 0; k < searched.size; ++k) {
        candidates.Append(searched.data[k]);
    }
    // The feet polished by our Newton to full precision.
    for (std::uint32_t k = 0; k < candidates.size && count < kMaxFeet; ++k) {
        std::uint8_t found = 0;
        CurveProjectionResult record;
        const std::int32_t polished =
            ProjectPointFromGuess(range, point, candidates.data[k], tolerance, found, record);
        if (polished != RkgStatusSuccess) {
            return polished;
        }
        // A candidate from which Newton found nothing is kept as it stands: it may still be the
        // nearest point known in its neighbourhood.
        parameters[count++] = found != 0 ? record.parameter : candidates.data[k];
    }
    return RkgStatusSuccess;
}

// Answers the parameters at which the curve passes through the point, within the tolerance.
// Success with an empty list means the point is not on the curve; a null tolerance asks for a
// distance of exactly 0.
std::int32_t RkgCurve::InvertPoint(const Interval& range, const Point3& point, const double* tolerance,
                                   RkgArray<CurveProjectionResult>& out) const {
    const double limit = 0.0;
    return ProjectPoint(range, point, 1, &limit, tolerance, 0, out);
}

// Newton on the stationary distance from one start. Success with found at 0 covers an iterate that
// leaves the range, a vanishing slope and a run of kNewtonIterations steps without settling. It
// settles on any stationary point, a farthest one included, so callers compare distances.
std::int32_t RkgCurve::ProjectPointFromGuess(const Interval& range, const Point3& point, double guess,
                                             const double* tolerance, std::uint8_t& found,
                                             CurveProjectionResult& out) const {
    found = 0;
    if (!IsNumber(guess) || !IsNumber(point.x) || !IsNumber(point.y) || !IsNumber(point.z)) {
        return RkgStatusBadArgument;
    }
    const double rangeTol = kRelative * (1.0 + std::fabs(range.min) + std::fabs(range.max));
    double t = guess;
    for (int iteration = 0; iteration < kNewtonIterations; ++iteration) {
        // Tested before the evaluation: extension is on, so the curve would answer out there and
        // the iteration could settle on a foot outside the range.
        if (t < range.min - rangeTol || t > range.max + rangeTol) {
            return RkgStatusSuccess;
        }
        Point3 d[3];
        const std::int32_t status = Evaluate(t, 2, tolerance, 1, d);
        if (status != RkgStatusSuccess) {
            return status;
        }
        // f(t) = C'(t).(C(t) - p), stationary distance where it vanishes.
        const Point3 r = Vector3Difference(d[0], point);
        const double f = Vector3Dot(d[1], r);
        // The derivative of f, by the product rule. For C(t) = (t, 0, 0), the point (3, 4, 0) and
        // guess 0: f = -3, slope = 1, step = -3, so t becomes 3; the next step is 0 and the
        // distance is 4.
        const double slope = Vector3Dot(d[2], r) + Vector3Dot(d[1], d[1]);
        // Zero would divide by zero; the negated comparison also stops on NaN.
        if (!(std::fabs(slope) > 0.0)) {
            return RkgStatusSuccess;
        }
        const double step = f / slope;
        t -= step;
        // Relative to the parameter once it is large, absolute near zero. The step has been
        // applied already, so the range is tested again before t is accepted.
        if (std::fabs(step) <= 1e-14 * (1.0 + std::fabs(t))) {
            if (t < range.min - rangeTol || t > range.max + rangeTol) {
                return RkgStatusSuccess;
            }
            t = Clamp(t, range);
            // Evaluated again at the final t: d belongs to the parameter before the last step and
            // the clamp, and the record must agree with the parameter it names.
            Point3 foot[3];
            const std::int32_t final = Evaluate(t, 2, tolerance, 1, foot);
            if (final != RkgStatusSuccess) {
                return final;
            }
            out = CurveProjectionResult();
            out.vectors[0] = foot[0];
            out.vectors[1] = foot[1];
            out.vectors[2] = foot[2];
            // Points from the foot to the point, the opposite of r in the iteration.
            out.vectors[3] = Vector3Difference(point, foot[0]);
            out.distance = std::sqrt(Vector3Dot(out.vectors[3], out.vectors[3]));
            out.parameter = t;
            out.flag = SameParameter(t, range.min) || SameParameter(t, range.max) ? 1 : 0;
            found = 1;
            return RkgStatusSuccess;
        }
    }
    return RkgStatusSuccess;
}

// CreateCopy signals failure by null, which is reported as lack of memory. The caller receives a
// raw pointer and with it the care for the copy; the overload below puts it into a counted
// pointer.
std::int32_t RkgCurve::Clone(RkgCurve*& out) const {
    out = CreateCopy();
    return out != nullptr ? RkgStatusSuccess : RkgStatusOutOfMemory;
}

std::int32_t RkgCurve::Clone(RkgCountedPtr<RkgCurve>& out) const {
    // Cleared first, so a failed clone leaves null and not the caller's earlier curve.
    out = nullptr;
    RkgCurve* copy = nullptr;
    const std::int32_t status = Clone(copy);
    out = copy;
    return status;
}

// Null when the transformation is the identity, so callers have to test before they use it.
const RkgAxis2Placement* RkgCurve::GetPlacement() const noexcept {
    return hasTransformation ? &transformation.GetPlacement() : nullptr;
}

// Replaces the transformation and does not compose with it, unlike Transform. Null removes it.
std::int32_t RkgCurve::SetPlacement(const RkgAxis2Placement* placement) {
    if (placement == nullptr) {
        hasTransformation = false;
        transformation = RkgTransformation();
        RefreshFrame();
        return RkgStatusSuccess;
    }
    SetRigidTransformation(*placement);
    return RkgStatusSuccess;
}

// hasTransformation mirrors whether the data differ from the identity and lets evaluations skip
// the product. RefreshFrame follows each change of the transformation in these setters; a new
// setter needs the same, since the shortcuts read placedFrame and not the transformation.
void RkgCurve::SetTransformationData(const RkgTransformation& data) noexcept {
    transformation = data;
    hasTransformation = !data.IsIdentity();
    RefreshFrame();
}

void RkgCurve::SetRigidTransformation(const RkgAxis2Placement& frame) noexcept {
    transformation.SetRigid(frame);
    hasTransformation = !transformation.IsIdentity();
    RefreshFrame();
}

std::int32_t RkgCurve::Transform(const RkgAxis2Placement& placement, const Point3* scale) {
    if (!ValidScale(scale)) {
        return RkgStatusBadArgument;
    }
    // A plane curve has to stay in its plane, so the placement's z axis must be the plane's normal
    // or its opposite. A z component of -1 passes, one of 0.5 is refused.
    if (dimension == 2 && std::fabs(std::fabs(placement.GetZDirection().z) - 1.0) > kRelative) {
        return RkgStatusBadArgument;
    }
    return ApplyTransform(placement, scale);
}

// Splits the composed transformation: a uniform scale is taken out and given to the kind through
// ScaleKind, and the rest is stored. The placement may thus stay free of scale while the kind's
// own sizes grow.
std::int32_t RkgCurve::ApplyTransform(const RkgAxis2Placement& placement, const Point3* scale) {
    RkgTransformation composed = transformation;
    composed.ComposeWith(placement, scale);
    const double factor = composed.ExtractUniformScale();
    SetTransformationData(composed);
    // A factor of exactly 1 leaves nothing for the kind to take over.
    if (factor != 1.0) {
        ScaleKind(factor);
    }
    return RkgStatusSuccess;
}

// Does nothing by default. A kind with lengths of its own that relies on ApplyTransform has to
// override this, since the factor has already been taken out of the transformation.
void RkgCurve::ScaleKind(double) {}

// Differs from ApplyTransform in keeping a uniform scale inside the transformation: the kind's own
// data stay unchanged.
std::int32_t RkgCurve::ComposeTransformation(const RkgAxis2Placement& placement, const Point3* scale) {
    RkgTransformation composed = transformation;
    composed.ComposeWith(placement, scale);
    SetTransformationData(composed);
    return RkgStatusSuccess;
}

// A closed-form substitute for kinds that want one: samples the squared distance between lo and hi
// and runs Newton from each local minimum. Works in the kind's parameter and coordinates, so p has
// to be given there, as FindFeet receives it. Minima closer together than a sample step can merge
// into one.
std::int32_t RkgCurve::FindSampledFeet(double lo, double hi, const Point3& p, double* parameters,
                                       std::uint32_t& count) const {
    count = 0;
    constexpr int kSamples = 64;
    double squared[kSamples + 1];
    for (int k = 0; k <= kSamples; ++k) {
        Point3 c;
        const std::int32_t status = EvaluateImplicit(lo + (hi - lo) * k / kSamples, 0, 0, &c);
        if (status != RkgStatusSuccess) {
            return status;
        }
        // Squared distances order the samples just as distances do and spare the root.
        const Point3 d = Vector3Difference(c, p);
        squared[k] = Vector3Dot(d, d);
    }
    for (int k = 0; k <= kSamples && count < kMaxFeet; ++k) {
        // The uneven tests make a run of equal samples count once, at its last one. Squares 4, 1,
        // 1, 3 give one start, at index 2. When all samples tie, as for the centre of a circle,
        // the last sample is the single start.
        const bool lowerLeft = k == 0 || squared[k] <= squared[k - 1];
        const bool lowerRight = k == kSamples || squared[k] < squared[k + 1];
        if (!lowerLeft || !lowerRight) {
            continue;
        }
        // Newton on f(s) = C'(s).(C(s) - p) from the sampled minimum.
        double s = lo + (hi - lo) * k / kSamples;
        for (int iteration = 0; iteration < kNewtonIterations; ++iteration) {
            Point3 d[3];
            const std::int32_t status = EvaluateImplicit(s, 2, 0, d);
            if (status != RkgStatusSuccess) {
                return status;
            }
            const Point3 r = Vector3Difference(d[0], p);
            const double slope = Vector3Dot(d[2], r) + Vector3Dot(d[1], d[1]);
            if (!(std::fabs(slope) > 0.0)) {
                break;
            }
            const double step = Vector3Dot(d[1], r) / slope;
            // Clamping keeps the iterate in the range, so a minimum at an end stays there instead
            // of being lost as in ProjectPointFromGuess.
            s = Clamp(s - step, Interval(lo, hi));
            if (std::fabs(step) <= 1e-15 * (1.0 + std::fabs(s))) {
                break;
            }
        }
        // Kept even if the iteration stopped without settling; the caller evaluates the distance
        // at s itself.
        parameters[count++] = s;
    }
    return RkgStatusSuccess;
}

// The map carries the reversal into evaluations; the flag records it separately, and reversing
// twice restores the flag.
std::int32_t RkgCurve::Reverse() {
    MutableParam().Reverse();
    reversed = !reversed;
    return RkgStatusSuccess;
}

bool RkgCurve::IsPeriodic() const {
    return param.IsPeriodic();
}

double RkgCurve::GetPeriod() const {
    return param.GetPeriod();
}

// A periodic curve over a whole period is closed without evaluating. Otherwise the end points
// decide, so a curve that merely returns to its start counts as closed as well. A failed
// evaluation answers false.
bool RkgCurve::IsClosed(const double* tolerance) const {
    const Interval range = GetInterval();
    if (IsPeriodic() && range.max - range.min >= GetPeriod() * (1.0 - kRelative)) {
        return true;
    }
    Point3 start;
    Point3 end;
    if (GetEndPoints(start, end) != RkgStatusSuccess) {
        return false;
    }
    const double size = 1.0 + std::fabs(start.x) + std::fabs(start.y) + std::fabs(start.z);
    const double tol = tolerance != nullptr ? *tolerance : 1e-10 * size;
    return Point3Distance(start, end) <= tol;
}

std::int32_t RkgCurve::GetEndPoints(Point3& start, Point3& end) const {
    const Interval range = GetInterval();
    const std::int32_t status = Evaluate(range.min, 0, nullptr, 0, &start);
    if (status != RkgStatusSuccess) {
        return status;
    }
    // The end is taken from the left, the side on which the curve lies.
    return Evaluate(range.max, 0, nullptr, 0, &end, 1);
}

// ---------------------------------------------------------------------------
// Surfaces

RkgSurface::~RkgSurface() = default;

bool RkgSurface::IsOfType(std::uint32_t type) const {
    return type == GetType() || type == RkgTypeSurface;
}

// Returns the unit normal, with the order 2 evaluation held back for the places that need second
// derivatives. On a status other than success out is the default Point3.
std::int32_t RkgSurface::EvaluateNormal(const Point2& uv, const double* tolerance, std::uint8_t extend,
                                        Point3& out) const {
    out = Point3();
    // A B-spline's first derivatives come out of an order-1 evaluation with
    // the bits of an order-2 one: the second derivatives serve only a pole.
    if (typeid(*this) == typeid(RkgBSplineSurface)) {
        Point3 first[4];
        if (Evaluate(uv, 1, tolerance, extend, first) == RkgStatusSuccess &&
            RegularNormal(first[0], first[2], first[1], out)) {
            return RkgStatusSuccess;
        }
        out = Point3();
    }
    Point3 grid[9];
    std::int32_t status = Evaluate(uv, 2, tolerance, extend, grid);
    if (status != RkgStatusSuccess) {
        return status;
    }
    return NormalFromGrid(*this, uv, grid, out);
}

namespace {

std::int32_t NormalFromGrid(const RkgSurface& surface, const Point2& uv, const Point3* grid, Point3& out) {
    out = Point3();
    const Point3& du = grid[3];
    const Point3& dv = grid[1];
    const Point3& duv = grid[4];
    if (RegularNormal(grid[0], du, dv, out)) {
        return RkgStatusSuccess;
    }
    // A pole or apex: du vanishes and du(v) ~ (v - v0) duv along the constant-u
    // line, approached from inside the domain.
    const Box2 domain = surface.GetDomain();
    // Just inside the lower v end v - v0 is positive and du points along duv; just inside the
    // upper end it is negative and du points against it. On a v range of 0 to 2, v = 2 gives -1,
    // so the normal agrees with that of nearby regular points.
    const double sign = uv.y >= 0.5 * (domain.min.y + domain.max.y) ? -1.0 : 1.0;
    Point3 normal = Vector3Scale(Vector3Cross(duv, dv), sign);
    // Vanishes when dv or the mixed derivative does too: then no direction is distinguished, and
    // out stays the default.
    if (Vector3Normalize(normal) != 0) {
        return RkgStatusUndefined;
    }
    out = normal;
    return RkgStatusSuccess;
}

}  // namespace

// A nonzero direction means u, zero means v. The test is by period alone: a non-periodic surface
// whose edges happen to meet answers false.
bool RkgSurface::IsClosed(std::uint8_t direction) const {
    const Box2 domain = GetDomain();
    const double span = direction != 0 ? domain.max.x - domain.min.x : domain.max.y - domain.min.y;
    return IsPeriodic(direction) && span >= GetPeriod(direction) * (1.0 - kRelative);
}

// Tells whether a first derivative vanishes at uv. constantV reports a vanishing du, where moving
// along u at this v does not move the point, as at a pole; singular reports either derivative.
// Both outputs are required and are left untouched on failure.
std::int32_t RkgSurface::TestSingularity(const Point2& uv, const double* tolerance, bool* constantV,
                                         bool* singular) const {
    if (constantV == nullptr || singular == nullptr) {
        return RkgStatusBadArgument;
    }
    Point3 grid[4];
    const std::int32_t status = Evaluate(uv, 1, tolerance, 1, grid);
    if (status != RkgStatusSuccess) {
        return status;
    }
    const double size = 1.0 + std::fabs(grid[0].x) + std::fabs(grid[0].y) + std::fabs(grid[0].z);
    // The default follows the size of the point: 1e-9 at the origin, about 1e-7 at a coordinate of
    // 100.
    const double tol = tolerance != nullptr ? *tolerance : 1e-9 * size;
    const bool uDegenerate = std::sqrt(Vector3Dot(grid[2], grid[2])) <= tol;
    const bool vDegenerate = std::sqrt(Vector3Dot(grid[1], grid[1])) <= tol;
    *constantV = uDegenerate;
    *singular = uDegenerate || vDegenerate;
    return RkgStatusSuccess;
}

std::int32_t RkgSurface::ComputeBoundingBox(const Box2&, Box3& out) const {
    out = Box3();
    return RkgStatusNotOffered;
}

// Follows the curve's method: with an orthonormal placement a clone is moved into the placement's
// coordinates and boxed there, otherwise the world-axis box is used.
std::int32_t RkgSurface::ComputeOrientedBox(const Box2& box, OrientedBox3& out) const {
    OrientedBox3InitEmpty(out);
    const RkgAxis2Placement* placement = GetPlacement();
    const bool framed = placement != nullptr && Orthonormal(*placement);
    const RkgAxis2Placement frame = framed ? *placement : RkgAxis2Placement();
    Box3 local;
    if (!framed) {
        const std::int32_t status = ComputeBoundingBox(box, local);
        if (status == RkgStatusSuccess) {
            out = OrientedFromLocal(frame, local);
        }
        return status;
    }
    RkgCountedPtr<RkgSurface> copy;
    std::int32_t status = Clone(copy);
    if (status == RkgStatusSuccess) {
        status = copy->Transform(InverseFrame(frame), nullptr);
    }
    if (status == RkgStatusSuccess) {
        // box is given in this surface's parameters, so the copy has to carry the same domain for
        // it to name the same patch.
        status = copy->SetParameterDomain(GetDomain());
    }
    if (status == RkgStatusSuccess) {
        status = copy->ComputeBoundingBox(box, local);
    }
    if (status == RkgStatusSuccess) {
        out = OrientedFromLocal(frame, local);
    }
    return status;
}

// The general projection, used where no closed form answers. Seeds come from the global search,
// the guess and, for B-splines, the knot spans; each one yields at least one record, and equal
// points are merged before the sort. With all at 0 the nearest alone is returned.
std::int32_t RkgSurface::ProjectPoint(const Point3& point, std::uint8_t all, const Point2* guess,
                                      const double* tolerance, std::uint8_t flag,
                                      RkgArray<SurfaceProjectionResult>& out) const {
    out.size = 0;
    if (!IsNumber(point.x) || !IsNumber(point.y) || !IsNumber(point.z)) {
        return RkgStatusBadArgument;
    }
    const Box2 domain = GetDomain();
    RkgArray<Point2> candidates;
    std::int32_t status = palvex::detail::OcctSurfaceFeet(*this, domain, point, candidates);
    if (status != RkgStatusSuccess) {
        return status;
    }
    // The caller's guess joins the search's seeds.
    if (guess != nullptr && IsNumber(guess->x) && IsNumber(guess->y)) {
        // Clamped, since Newton gives up at once on a start outside the domain. A guess that is
        // not finite is ignored and is not an error.
        candidates.Append(Box2ClampPoint(domain, *guess));
    }
    // A B-spline's variation follows its knots, which a uniform grid can
    // straddle: the spans that can hold the nearest point seed it too.
    const std::uint32_t descended = candidates.size;
    if (GetType() == RkgTypeBSplineSurface) {
        palvex::detail::AppendSpanSeeds(static_cast<const RkgBSplineSurface&>(*this), domain, point, kSpanSeeds,
                                        candidates);
    }
    RkgArray<SurfaceProjectionResult> records;
    for (std::uint32_t k = 0; k < candidates.size; ++k) {
        // OpenCASCADE's feet polished by our Newton to full precision.
        std::uint8_t found = 0;
        SurfaceProjectionResult record;
        status = ProjectPointFrom(domain, point, candidates.data[k], tolerance, flag, found, record);
        if (status != RkgStatusSuccess) {
            return status;
        }
        if (found == 0) {
            // Newton left the domain or stalled: the seed itself answers, so a nearest point on
            // the edge without a perpendicular foot is not lost.
            status = FillSurfaceRecord(*this, candidates.data[k], point, tolerance, record);
        } else if (k >= descended && OnBoundary(domain, candidates.data[k])) {
            // A descent's end is a local minimum of the distance; on the
            // boundary it has no perpendicular foot and Newton runs to a
            // farther one, so the minimum itself answers too.
            SurfaceProjectionResult minimum;
            status = FillSurfaceRecord(*this, candidates.data[k], point, tolerance, minimum);
            if (status == RkgStatusSuccess && minimum.distance < record.distance) {
                AddSurfaceRecord(minimum, records);
            }
        }
        if (status != RkgStatusSuccess) {
            return status;
        }
        AddSurfaceRecord(record, records);
    }
    SortRecords(records.data, records.size, [](const SurfaceProjectionResult& a, const SurfaceProjectionResult& b) {
        if (a.distance != b.distance) {
            return a.distance < b.distance;
        }
        if (a.uv.x != b.uv.x) {
            return a.uv.x < b.uv.x;
        }
        return a.uv.y < b.uv.y;
    });
    for (std::uint32_t k = 0; k < records.size; ++k) {
        out.Append(records.data[k]);
        if (all == 0) {
            break;
        }
    }
    return RkgStatusSuccess;
}

// The parameters of the nearest foot. An empty result becomes RkgStatusUndefined, so success means
// that out was written.
std::int32_t RkgSurface::ProjectPoint(const Point3& point, Point2& out, std::uint8_t flag) const {
    RkgArray<SurfaceProjectionResult> results;
    const std::int32_t status = ProjectPoint(point, 0, nullptr, nullptr, flag, results);
    if (status != RkgStatusSuccess) {
        return status;
    }
    if (results.size == 0) {
        return RkgStatusUndefined;
    }
    out = results.data[0].uv;
    return RkgStatusSuccess;
}

std::int32_t RkgSurface::InvertPoint(const Point3& point, const double* tolerance, const double* distance,
                                     RkgArray<SurfaceProjectionResult>& out) const {
    const std::int32_t status = ProjectPoint(point, 1, nullptr, tolerance, 0, out);
    // A null distance means no filter: the feet come back however far they are, and tolerance then
    // acts in the evaluations alone.
    if (status != RkgStatusSuccess || distance == nullptr) {
        return status;
    }
    const double bound = (tolerance != nullptr ? *tolerance : 0.0) + *distance;
    std::uint32_t kept = 0;
    for (std::uint32_t k = 0; k < out.size; ++k) {
        if (out.data[k].distance <= bound) {
            // Compacts in place. kept does not run ahead of k, so no unread record is overwritten,
            // and the order by distance survives.
            out.data[kept++] = out.data[k];
        }
    }
    out.size = kept;
    return RkgStatusSuccess;
}

namespace {

// The innermost carry of this thread, or null. Being thread-local it needs no lock, and one
// thread's grids are not seen by another.
thread_local RkgFootEvaluationCarry* activeFootCarry = nullptr;

}  // namespace

// Puts itself on top of the thread's chain and remembers the one before, which the destructor
// restores. Carries therefore have to end in the reverse order of their creation, on the same
// thread, as local variables do. The surface is held by address and must outlive the carry.
RkgFootEvaluationCarry::RkgFootEvaluationCarry(const RkgSurface& s) noexcept : surface(&s), outer(activeFootCarry) {
    activeFootCarry = this;
}

RkgFootEvaluationCarry::~RkgFootEvaluationCarry() {
    activeFootCarry = outer;
}

RkgFootEvaluationCarry* RkgFootEvaluationCarry::Active() noexcept {
    return activeFootCarry;
}

// Repeats the last grid when the same parameters and tolerance are asked for again. out points
// into the carry and holds until the next evaluation replaces the grid. Nothing here notices a
// change of the surface itself, so it has to stay unmodified while the carry lives.
std::int32_t RkgFootEvaluationCarry::Evaluate(const Point2& at, const double* tol, const Point3*& out) {
    out = grid;
    // Bitwise comparison promises the result of the same call. 0.0 and -0.0 count as different,
    // which costs one evaluation and no accuracy. Whether a tolerance was given is compared too,
    // as null is not the same request as a tolerance of 0.
    if (valid && std::memcmp(&at, &uv, sizeof at) == 0 && hasTolerance == (tol != nullptr) &&
        (tol == nullptr || std::memcmp(tol, &tolerance, sizeof tolerance) == 0)) {
        return RkgStatusSuccess;
    }
    // A failed evaluation may have written part of the grid.
    valid = false;
    const std::int32_t status = surface->Evaluate(at, 2, tol, 1, grid);
    if (status != RkgStatusSuccess) {
        return status;
    }
    valid = true;
    uv = at;
    hasTolerance = tol != nullptr;
    tolerance = tol != nullptr ? *tol : 0.0;
    return RkgStatusSuccess;
}

namespace {

// The thread's carry when it is for this surface, else null: looked up once
// per solve (a thread-local read from a shared library is a call), since
// the innermost carry is the same before and after any evaluation.
RkgFootEvaluationCarry* FootCarry(const RkgSurface& surface) {
    RkgFootEvaluationCarry* const carry = RkgFootEvaluationCarry::Active();
    // The surface is recognised by address, not by content. An inner carry for another surface
    // hides an outer one for this surface; the solve then simply evaluates into its own grid.
    return carry != nullptr && &carry->Surface() == &surface ? carry : nullptr;
}

// The order-2 grid of a foot solve at uv: from the carry FootCarry found,
// else evaluated into the caller's grid.
std::int32_t FootGrid(const RkgSurface& surface, RkgFootEvaluationCarry* carry, const Point2& uv,
                      const double* tolerance, Point3* local, const Point3*& grid) {
    if (carry != nullptr) {
        // Here grid ends up pointing into the carry and local stays unwritten; without a carry it
        // points to local. Callers therefore read through grid alone.
        return carry->Evaluate(uv, tolerance, grid);
    }
    grid = local;
    return surface.Evaluate(uv, 2, tolerance, 1, local);
}

// The last point the iteration evaluated the surface at, with the grid's
// point there.
struct LastEvaluation {
    Point2 uv;
    Point3 point;
};

// Newton on (Su.r, Sv.r) from the guess: converged set with the foot's
// parameters (not yet clamped into the domain) when it settles inside it,
// left clear when it leaves the domain or stalls.
// With enoughSquared above 0, an iterate inside the domain whose surface
// point lies nearer the point than that ends the iteration as if it had
// settled there: its point is a surface point within the distance asked,
// which is all a caller testing a bound needs. So does one whose distance
// the remaining steps would lower by less than a 1e-6 part.
std::int32_t NewtonFoot(const RkgSurface& surface, RkgFootEvaluationCarry* carry, const Box2& domain,
                        const Point3& point, const Point2& guess, const double* tolerance, bool& converged,
                        Point2& foot, LastEvaluation* last = nullptr, double enoughSquared = 0.0) {
    converged = false;
    if (!IsNumber(guess.x) || !IsNumber(guess.y) || !IsNumber(point.x) || !IsNumber(point.y) || !IsNumber(point.z)) {
        return RkgStatusBadArgument;
    }
    const double tolU = kRelative * (1.0 + std::fabs(domain.min.x) + std::fabs(domain.max.x));
    const double tolV = kRelative * (1.0 + std::fabs(domain.min.y) + std::fabs(domain.max.y));
    // The slack admits a foot on the edge that rounding pushed just over it. Settled results may
    // lie in that margin, which is why callers clamp them.
    auto outside = [&](const Point2& uv) {
        return uv.x < domain.min.x - tolU || uv.x > domain.max.x + tolU || uv.y < domain.min.y - tolV ||
               uv.y > domain.max.y + tolV;
    };
    Point2 uv = guess;
    for (int iteration = 0; iteration < kNewtonIterations; ++iteration) {
        if (outside(uv)) {
            return RkgStatusSuccess;
        }
        Point3 local[9];
        const Point3* grid = nullptr;
        const std::int32_t status = FootGrid(surface, carry, uv, tolerance, local, grid);
        if (status != RkgStatusSuccess) {
            return status;
        }
        const Point3* const g = grid;
        if (last != nullptr) {
            // Recorded on each pass, so that after convergence it holds the last parameters
            // evaluated, which may differ from the settled ones by the final step.
            last->uv = uv;
            last->point = g[0];
        }
        // F = (Su.r, Sv.r) with r = S - p; J its Jacobian.
        const Point3 r = Vector3Difference(g[0], point);
        // The domain is tested here without the slack: an iterate accepted early has to survive
        // the caller's clamp unchanged, or its known distance would belong to another point.
        if (enoughSquared > 0.0 && Vector3Dot(r, r) < enoughSquared && uv.x >= domain.min.x &&
            uv.x <= domain.max.x && uv.y >= domain.min.y && uv.y <= domain.max.y) {
            converged = true;
            foot = uv;
            return RkgStatusSuccess;
        }
        const Point3& su = g[3];
        const Point3& sv = g[1];
        const double fu = Vector3Dot(su, r);
        const double fv = Vector3Dot(sv, r);
        // The matrix is symmetric, with b as both off-diagonal entries. The second-derivative
        // terms account for curvature; on a plane they vanish.
        const double a = Vector3Dot(su, su) + Vector3Dot(g[6], r);
        const double b = Vector3Dot(su, sv) + Vector3Dot(g[4], r);
        const double d = Vector3Dot(sv, sv) + Vector3Dot(g[2], r);
        const double det = a * d - b * b;
        // Catches a singular system, as at a pole where su vanishes, and a NaN. The answer is
        // success without convergence, and the caller decides what the start is worth.
        if (!(std::fabs(det) > 1e-300)) {
            return RkgStatusSuccess;
        }
        // Cramer's rule. On the plane S = (u, v, 0) with the point (2, 3, 1) from (0, 0): fu = -2,
        // fv = -3, a = d = 1 and b = 0, so du = -2 and dv = -3, and the subtraction below lands on
        // (2, 3).
        const double du = (d * fu - b * fv) / det;
        const double dv = (a * fv - b * fu) / det;
        // Within a bound, an iterate whose last step would move its point by
        // s answers a distance at most s^2 / 2d above the foot's: below a
        // 1e-6 part of it, the iterate stands for the foot.
        if (enoughSquared > 0.0) {
            const Point3 step(su.x * du + sv.x * dv, su.y * du + sv.y * dv, su.z * du + sv.z * dv);
            // The constant follows from the bound: s^2 <= 2e-6 d^2 makes s^2 / 2d at most 1e-6 d.
            // At a distance of 1 a remaining step up to about 0.0014 is accepted.
            if (Vector3Dot(step, step) <= 2e-6 * Vector3Dot(r, r) && uv.x >= domain.min.x && uv.x <= domain.max.x &&
                uv.y >= domain.min.y && uv.y <= domain.max.y) {
                converged = true;
                foot = uv;
                return RkgStatusSuccess;
            }
        }
        uv = Point2(uv.x - du, uv.y - dv);
        if (std::fabs(du) <= 1e-14 * (1.0 + std::fabs(uv.x)) && std::fabs(dv) <= 1e-14 * (1.0 + std::fabs(uv.y))) {
            if (outside(uv)) {
                return RkgStatusSuccess;
            }
            converged = true;
            foot = uv;
            return RkgStatusSuccess;
        }
    }
    return RkgStatusSuccess;
}

}  // namespace

// One Newton solve with a full record. found stays 0 with a success status when the solve does not
// converge, and out is then untouched. The start is the caller's affair: the foot reached need not
// be the nearest.
std::int32_t RkgSurface::ProjectPointFrom(const Box2& domain, const Point3& point, const Point2& guess,
                                          const double* tolerance, std::uint8_t, std::uint8_t& found,
                                          SurfaceProjectionResult& out) const {
    found = 0;
    bool converged = false;
    Point2 uv;
    const std::int32_t status = NewtonFoot(*this, FootCarry(*this), domain, point, guess, tolerance, converged, uv);
    if (status != RkgStatusSuccess || !converged) {
        return status;
    }
    // Clamped because a settled foot may lie within the slack outside the domain.
    const std::int32_t final = FillSurfaceRecord(*this, Box2ClampPoint(domain, uv), point, tolerance, out);
    found = final == RkgStatusSuccess ? 1 : 0;
    return final;
}

std::int32_t RkgSurface::ProjectPointFootFrom(const Box2& domain, const Point3& point, const Point2& guess,
                                              const double* tolerance, std::uint8_t& found, Point2& uv,
                                              double& distance) const {
    // An enough of 0 switches both early endings of NewtonFoot off, so the foot is carried to full
    // precision.
    return RkgProjectPointFootWithin(*this, domain, point, guess, tolerance, 0.0, found, uv, distance);
}

// The lean form of ProjectPointFrom: parameters and distance without derivatives or normal. With
// enough above 0 the answer may be a surface point closer than enough and not the foot. uv and
// distance are written only when found becomes 1.
std::int32_t RkgProjectPointFootWithin(const RkgSurface& surface, const Box2& domain, const Point3& point,
                                       const Point2& guess, const double* tolerance, double enough,
                                       std::uint8_t& found, Point2& uv, double& distance) {
    found = 0;
    bool converged = false;
    Point2 settled;
    LastEvaluation last;
    // A negative or NaN bound turns into 0, which means no bound; squaring a negative one would
    // have given a positive bound.
    const double enoughSquared = enough > 0.0 ? enough * enough : 0.0;
    RkgFootEvaluationCarry* const carry = FootCarry(surface);
    const std::int32_t status =
        NewtonFoot(surface, carry, domain, point, guess, tolerance, converged, settled, &last, enoughSquared);
    if (status != RkgStatusSuccess || !converged) {
        return status;
    }
    // The foot's point as the full record takes it (the same order-2 call),
    // without the record's derivatives and normal. A last step that moved
    // nothing left the iteration at these very bits: its grid already holds
    // the point.
    const Point2 at = Box2ClampPoint(domain, settled);
    Point3 footPoint = last.point;
    // Compared bit by bit, as the point may be reused only for exactly the parameters it was
    // evaluated at. After an early ending they match and the evaluation is spared; after a last
    // step that moved uv, or a clamp, they differ.
    if (std::memcmp(&at, &last.uv, sizeof at) != 0) {
        Point3 foot[9];
        const Point3* grid = nullptr;
        const std::int32_t final = FootGrid(surface, carry, at, tolerance, foot, grid);
        if (final != RkgStatusSuccess) {
            return final;
        }
        footPoint = grid[0];
    }
    const Point3 r = Vector3Difference(point, footPoint);
    uv = at;
    distance = std::sqrt(Vector3Dot(r, r));
    found = 1;
    return RkgStatusSuccess;
}

// As for curves: null from CreateCopy is reported as lack of memory, and the caller receives the
// raw pointer.
std::int32_t RkgSurface::Clone(RkgSurface*& out) const {
    out = CreateCopy();
    return out != nullptr ? RkgStatusSuccess : RkgStatusOutOfMemory;
}

std::int32_t RkgSurface::Clone(RkgCountedPtr<RkgSurface>& out) const {
    out = nullptr;
    RkgSurface* copy = nullptr;
    const std::int32_t status = Clone(copy);
    out = copy;
    return status;
}

const RkgAxis2Placement* RkgSurface::GetPlacement() const {
    return nullptr;
}

std::int32_t RkgSurface::SetPlacement(const RkgAxis2Placement*) {
    return RkgStatusNotOffered;
}

// ---------------------------------------------------------------------------
// Parametrised surfaces

RkgParamSurface::RkgParamSurface() noexcept : hasTransformation(false), vReversed(false), param(), transformation() {}

RkgParamSurface::~RkgParamSurface() = default;

RKG_DEFINE_KIND_TEST(RkgParamSurface, RkgTypeParamSurface)

std::int32_t RkgParamSurface::Evaluate(const Point2& uv, std::uint32_t order, const double*, std::uint8_t extend,
                                       Point3* grid, std::uint8_t, std::uint8_t) const {
    // Evaluate for parametrised kinds works in a fixed sequence: map the parameters, evaluate the
    // kind, reorder the grid for swapped directions, rescale the derivatives, transform. The
    // reordering has to precede the rescaling, whose factors belong to the caller's u and v.
    if (grid == nullptr || !IsNumber(uv.x) || !IsNumber(uv.y)) {
        return RkgStatusBadArgument;
    }
    // Clamp (as Box2ClampPoint does) and map inline: this runs per sample.
    const RkgParam1d& uParam = param.GetUParametrization();
    const RkgParam1d& vParam = param.GetVParametrization();
    const Point2 mapped = palvex::detail::MapIntoImplicit(param, uv, extend);
    const double p = mapped.x;
    const double q = mapped.y;
    const bool swapped = param.IsUVSwapped();
    // p belongs to the caller's u and q to the caller's v. When the two are swapped the kind
    // receives them in its own order.
    const std::int32_t status = EvaluateImplicit(swapped ? Point2(q, p) : Point2(p, q), order, grid);
    if (status != RkgStatusSuccess) {
        return status;
    }
    const std::uint32_t n = order + 1;
    if (swapped) {
        for (std::uint32_t i = 0; i < n; ++i) {
            for (std::uint32_t j = i + 1; j < n; ++j) {
                // Transposes the grid, as the kind's first index counts derivatives in the
                // caller's v. At order 2 this exchanges entries 1 and 3, 2 and 6, and 5 and 7; the
                // diagonal stays.
                std::swap(grid[i * n + j], grid[j * n + i]);
            }
        }
    }
    // Scaling by powers of 1 changes nothing: identity maps skip it.
    const Point2 a(uParam.GetCoefficient(), vParam.GetCoefficient());
    if (order > 0 && (a.x != 1.0 || a.y != 1.0)) {
        double fu = 1.0;
        for (std::uint32_t i = 0; i < n; ++i) {
            double fv = 1.0;
            for (std::uint32_t j = 0; j < n; ++j) {
                if (i + j > 0) {
                    // Entry (i, j) gains a.x^i a.y^j. With coefficients 2 and 3, duv is multiplied
                    // by 6 and dvv by 9. The point at (0, 0) is skipped, its factor being 1.
                    grid[i * n + j] = Vector3Scale(grid[i * n + j], fu * fv);
                }
                fv *= a.y;
            }
            fu *= a.x;
        }
    }
    // The linear part applies to the n * n entries alike, the translation to entry 0, the point.
    return hasTransformation ? TransformDerivatives(&transformation, n * n, grid, 0) : RkgStatusSuccess;
}

void RkgParamSurface::GetDomain(Box2& out) const {
    out = param.GetDomain();
}

// Selects a part of the surface. Both directions are tested before anything is written, so a
// refusal leaves the old domain in force.
std::int32_t RkgParamSurface::SetDomain(const Box2& box) {
    if (!IsNumber(box.min.x) || !IsNumber(box.min.y) || !IsNumber(box.max.x) || !IsNumber(box.max.y)) {
        return RkgStatusBadArgument;
    }
    if (!(box.min.x < box.max.x) || !(box.min.y < box.max.y)) {
        return RkgStatusEmptyInterval;
    }
    for (std::uint8_t direction = 0; direction < 2; ++direction) {
        const double span = direction != 0 ? box.max.x - box.min.x : box.max.y - box.min.y;
        // One period at most in a periodic direction, with slack for a rounded full turn.
        if (IsPeriodic(direction) && span > GetPeriod(direction) * (1.0 + kRelative)) {
            return RkgStatusEmptyInterval;
        }
        // Caller direction 1 is u; the implicit direction follows the swap.
        const std::uint8_t implicitDirection = param.IsUVSwapped() ? static_cast<std::uint8_t>(1 - direction) : direction;
        if (!IsExtendable(implicitDirection)) {
            const RkgParam1d& p = direction != 0 ? param.GetUParametrization() : param.GetVParametrization();
            const Interval natural = GetNaturalRange(implicitDirection);
            const double lo = direction != 0 ? box.min.x : box.min.y;
            const double hi = direction != 0 ? box.max.x : box.max.y;
            const double s0 = p.MapParameter(lo);
            const double s1 = p.MapParameter(hi);
            const double tol = kRelative * (1.0 + std::fabs(natural.min) + std::fabs(natural.max));
            // Compared in the kind's own parameter; min and max cover a map that runs backwards.
            if (std::min(s0, s1) < natural.min - tol || std::max(s0, s1) > natural.max + tol) {
                return RkgStatusEmptyInterval;
            }
        }
    }
    MutableParam().SetRange(box);
    return RkgStatusSuccess;
}

std::int32_t RkgParamSurface::SetParameterDomain(const Box2& box) {
    // Works on copies: if the v range is refused after u was mapped, the surface keeps both of its
    // old maps.
    RkgParam1d u = param.GetUParametrization();
    RkgParam1d v = param.GetVParametrization();
    if (u.MapOnto(Interval(box.min.x, box.max.x)) != RkgStatusSuccess ||
        v.MapOnto(Interval(box.min.y, box.max.y)) != RkgStatusSuccess) {
        return RkgStatusEmptyInterval;
    }
    MutableParam().GetUParametrization() = u;
    MutableParam().GetVParametrization() = v;
    return RkgStatusSuccess;
}

std::int32_t RkgParamSurface::Reverse(std::uint8_t direction) {
    if (direction != 0) {
        MutableParam().GetUParametrization().Reverse();
    } else {
        MutableParam().GetVParametrization().Reverse();
        // The flag follows reversals of v alone; a reversal of u is held in the map only.
        vReversed = !vReversed;
    }
    return RkgStatusSuccess;
}

std::int32_t RkgParamSurface::SwapUV() {
    MutableParam().SwapUV();
    return RkgStatusSuccess;
}

// The direction is the caller's: nonzero for u, zero for v, read from the map of that direction.
bool RkgParamSurface::IsPeriodic(std::uint8_t direction) const {
    return direction != 0 ? param.GetUParametrization().IsPeriodic() : param.GetVParametrization().IsPeriodic();
}

double RkgParamSurface::GetPeriod(std::uint8_t direction) const {
    return direction != 0 ? param.GetUParametrization().GetPeriod() : param.GetVParametrization().GetPeriod();
}

const RkgAxis2Placement* RkgParamSurface::GetPlacement() const {
    return hasTransformation ? &transformation.GetPlacement() : nullptr;
}

// Replaces what was there. Null goes through the same setter as other data, so the flag and the
// frame are refreshed in this case too.
std::int32_t RkgParamSurface::SetPlacement(const RkgAxis2Placement* placement) {
    if (placement == nullptr) {
        SetTransformationData(RkgTransformation());
    } else {
        SetRigidTransformation(*placement);
    }
    return RkgStatusSuccess;
}

void RkgParamSurface::SetTransformationData(const RkgTransformation& data) noexcept {
    transformation = data;
    // Kept in step with the data: evaluations and GetPlacement test the flag, not the
    // transformation.
    hasTransformation = !data.IsIdentity();
    RefreshFrame();
}

void RkgParamSurface::SetRigidTransformation(const RkgAxis2Placement& frame) noexcept {
    transformation.SetRigid(frame);
    hasTransformation = !transformation.IsIdentity();
    RefreshFrame();
}

// Composes the placement and scale, then moves a uniform factor out of the transformation into the
// kind. Where a parameter of the kind is itself a length, the map has to be scaled as well, or the
// domain would cover a different part of the enlarged surface.
std::int32_t RkgParamSurface::Transform(const RkgAxis2Placement& placement, const Point3* scale) {
    if (!ValidScale(scale)) {
        return RkgStatusBadArgument;
    }
    RkgTransformation composed = transformation;
    composed.ComposeWith(placement, scale);
    const double factor = composed.ExtractUniformScale();
    SetTransformationData(composed);
    if (factor == 1.0) {
        return RkgStatusSuccess;
    }
    ScaleKind(factor);
    // Caller directions whose implicit parameter is a length follow it.
    const bool swapped = param.IsUVSwapped();
    // IsLengthParameter takes the kind's direction. The caller's u is the kind's direction 1, or 0
    // when swapped; the v case below mirrors this.
    if (IsLengthParameter(swapped ? 0 : 1)) {
        MutableParam().GetUParametrization().ScaleLengths(factor);
    }
    if (IsLengthParameter(swapped ? 1 : 0)) {
        MutableParam().GetVParametrization().ScaleLengths(factor);
    }
    return RkgStatusSuccess;
}

// Keeps the scale in the transformation, so neither the kind nor the parameter maps change, in
// contrast to Transform.
std::int32_t RkgParamSurface::ComposeTransformation(const RkgAxis2Placement& placement, const Point3* scale) {
    if (!ValidScale(scale)) {
        return RkgStatusBadArgument;
    }
    RkgTransformation composed = transformation;
    composed.ComposeWith(placement, scale);
    SetTransformationData(composed);
    return RkgStatusSuccess;
}

// Fills the three grid entries with a total order above 2 by central differences of duv: 5 is once
// in u and twice in v, 7 the reverse, 8 twice in both. The other entries are left to the caller.
// The kind is evaluated a small step to each side of s without clamping, so it has to answer
// there.
std::int32_t RkgParamSurface::FillHighMixedEntries(const Point2& s, Point3* grid) const {
    // The step is a compromise between truncation, which grows with it, and cancellation, which
    // grows as it shrinks. It follows the parameter: 1e-4 at 0, 2e-4 at 1.
    const double hu = 1e-4 * (1.0 + std::fabs(s.x));
    const double hv = 1e-4 * (1.0 + std::fabs(s.y));
    Point3 mixed[3][3];
    for (int a = -1; a <= 1; ++a) {
        for (int c = -1; c <= 1; ++c) {
            // None of the three formulas uses the centre, which saves one of nine evaluations.
            if (a == 0 && c == 0) {
                continue;
            }
            Point3 local[4];
            const std::int32_t status = EvaluateImplicit(Point2(s.x + a * hu, s.y + c * hv), 1, local);
            if (status != RkgStatusSuccess) {
                return status;
            }
            // In an order 1 grid the mixed derivative is entry 3. The offsets -1 to 1 become
            // indices 0 to 2.
            mixed[a + 1][c + 1] = local[3];
        }
    }
    // The difference spans two steps, hence 1 / (2 hu); at s.x = 0 this is a factor of 5000.
    grid[7] = Vector3Scale(Vector3Difference(mixed[2][1], mixed[0][1]), 0.5 / hu);
    grid[5] = Vector3Scale(Vector3Difference(mixed[1][2], mixed[1][0]), 0.5 / hv);
    // The four corners with alternating signs give the second difference in both directions at
    // once, divided below by 4 hu hv.
    const Point3 cross = Vector3Difference(Vector3Add(mixed[2][2], mixed[0][0]), Vector3Add(mixed[2][0], mixed[0][2]));
    grid[8] = Vector3Scale(cross, 0.25 / (hu * hv));
    return RkgStatusSuccess;
}

// A substitute for a closed form: samples a 17 by 17 grid over the domain and polishes its local
// minima with Newton. Works in the kind's parameters and coordinates, so p has to be given there.
// feet needs room for kMaxSurfaceFeet entries, and the search stops recording at that number.
std::int32_t RkgParamSurface::FindSampledFeet(const Point3& p, Point2* feet, std::uint32_t& count) const {
    count = 0;
    const Box2 domain = param.GetDomain();
    const Point2 s0 = param.Map(domain.min);
    const Point2 s1 = param.Map(domain.max);
    // The maps may run backwards, so the corners are sorted in each direction to form a proper
    // box.
    const Box2 b(Point2(std::fmin(s0.x, s1.x), std::fmin(s0.y, s1.y)),
                 Point2(std::fmax(s0.x, s1.x), std::fmax(s0.y, s1.y)));
    constexpr int kSamples = 16;
    double squared[kSamples + 1][kSamples + 1];
    auto at = [&](int i, int j) {
        return Point2(b.min.x + (b.max.x - b.min.x) * i / kSamples, b.min.y + (b.max.y - b.min.y) * j / kSamples);
    };
    for (int i = 0; i <= kSamples; ++i) {
        for (int j = 0; j <= kSamples; ++j) {
            Point3 c;
            const std::int32_t status = EvaluateImplicit(at(i, j), 0, &c);
            if (status != RkgStatusSuccess) {
                return status;
            }
            const Point3 d = Vector3Difference(c, p);
            squared[i][j] = Vector3Dot(d, d);
        }
    }
    for (int i = 0; i <= kSamples; ++i) {
        for (int j = 0; j <= kSamples && count < kMaxSurfaceFeet; ++j) {
            bool minimum = true;
            for (int di = -1; di <= 1 && minimum; ++di) {
                for (int dj = -1; dj <= 1 && minimum; ++dj) {
                    const int ni = i + di;
                    const int nj = j + dj;
                    // At an edge the missing neighbours are passed over, so a minimum on the
                    // boundary of the domain counts as well.
                    if ((di == 0 && dj == 0) || ni < 0 || nj < 0 || ni > kSamples || nj > kSamples) {
                        continue;
                    }
                    // Ties go to the first sample met.
                    const bool earlier = ni < i || (ni == i && nj < j);
                    // An earlier neighbour must be strictly beaten, a later one just not undercut.
                    // If all samples tie, only the one at (0, 0) is a minimum, instead of all 289.
                    minimum = earlier ? squared[i][j] < squared[ni][nj] : squared[i][j] <= squared[ni][nj];
                }
            }
            if (!minimum) {
                continue;
            }
            Point2 s = at(i, j);
            bool converged = false;
            std::int32_t status = PolishSampledFoot(b, p, s, converged);
            if (status != RkgStatusSuccess) {
                return status;
            }
            // Stored whether or not Newton settled: a minimum on the edge can keep a nonzero step
            // and be clamped back each time.
            feet[count++] = s;
            // On a row that collapses to a pole every sample ties and the
            // pole's u is arbitrary: a foot near it needs its own meridian.
            const double tie = 1e-12 * (1.0 + squared[i][j]);
            if ((j == 0 || j == kSamples) && count < kMaxSurfaceFeet &&
                std::fabs(squared[0][j] - squared[kSamples / 2][j]) <= tie &&
                std::fabs(squared[0][j] - squared[kSamples / 4][j]) <= tie) {
                Point2 off = at(i, j);
                status = SeedOffPole(b, off, p);
                if (status == RkgStatusSuccess) {
                    status = PolishSampledFoot(b, p, off, converged);
                }
                if (status != RkgStatusSuccess) {
                    return status;
                }
                // The extra foot is taken only if it converged; the pole itself is in the list
                // already and serves when it did not.
                if (converged) {
                    feet[count++] = off;
                }
            }
        }
    }
    return RkgStatusSuccess;
}

// The iteration of NewtonFoot in the kind's own parameters, but clamped into b after each step, so
// it does not leave the box. s is both start and result and holds the last iterate even when
// converged stays false.
std::int32_t RkgParamSurface::PolishSampledFoot(const Box2& b, const Point3& p, Point2& s, bool& converged) const {
    converged = false;
    for (int iteration = 0; iteration < kNewtonIterations; ++iteration) {
        Point3 g[9];
        const std::int32_t status = EvaluateImplicit(s, 2, g);
        if (status != RkgStatusSuccess) {
            return status;
        }
        const Point3 r = Vector3Difference(g[0], p);
        const double fu = Vector3Dot(g[3], r);
        const double fv = Vector3Dot(g[1], r);
        const double a = Vector3Dot(g[3], g[3]) + Vector3Dot(g[6], r);
        const double c = Vector3Dot(g[3], g[1]) + Vector3Dot(g[4], r);
        const double d = Vector3Dot(g[1], g[1]) + Vector3Dot(g[2], r);
        const double det = a * d - c * c;
        // A singular system, as at a pole, ends the iteration with s where it is and converged
        // false.
        if (!(std::fabs(det) > 1e-300)) {
            break;
        }
        const double du = (d * fu - c * fv) / det;
        const double dv = (a * fv - c * fu) / det;
        s = Box2ClampPoint(b, Point2(s.x - du, s.y - dv));
        if (std::fabs(du) <= 1e-15 * (1.0 + std::fabs(s.x)) && std::fabs(dv) <= 1e-15 * (1.0 + std::fabs(s.y))) {
            converged = true;
            break;
        }
    }
    return RkgStatusSuccess;
}

std::int32_t RkgParamSurface::SeedOffPole(const Box2& b, Point2& seed, const Point3& p) const {
    // Every u names the pole and Newton's system is singular there; the foot
    // lies along the meridian that leaves the pole towards p.
    const double inward = seed.y <= b.min.y ? 1.0 : -1.0;
    Point3 pole;
    std::int32_t status = EvaluateImplicit(seed, 0, &pole);
    if (status != RkgStatusSuccess) {
        return status;
    }
    const Point3 toPoint = Vector3Difference(p, pole);
    constexpr int kMeridians = 64;
    double best = -1.0;
    double speed = 0.0;
    for (int k = 0; k < kMeridians; ++k) {
        // The upper end of u is left out, as on a full turn it repeats the first meridian.
        const double u = b.min.x + (b.max.x - b.min.x) * k / kMeridians;
        Point3 g[4];
        status = EvaluateImplicit(Point2(u, seed.y), 1, g);
        if (status != RkgStatusSuccess) {
            return status;
        }
        const double length = std::sqrt(Vector3Dot(g[1], g[1]));
        // The length of toPoint's projection on the direction in which this meridian leaves the
        // pole. The largest one marks the meridian that heads most directly to the point. A
        // meridian with no speed gets -1 and cannot replace the start value.
        const double heading = length > 0.0 ? inward * Vector3Dot(g[1], toPoint) / length : -1.0;
        if (heading > best) {
            best = heading;
            speed = length;
            seed.x = u;
        }
    }
    if (speed > 0.0) {
        // Distance over speed is the change of v that would cover the distance in a straight line.
        // A distance of 3 at speed 2 gives 1.5, but on a v range of length 2 the cap of half the
        // range makes it 1, which keeps the seed off the opposite end.
        const double along = std::fmin(std::sqrt(Vector3Dot(toPoint, toPoint)) / speed, 0.5 * (b.max.y - b.min.y));
        // Without a usable meridian the seed remains at the pole, and the polishing that follows
        // reports whether it converged.
        seed.y += inward * along;
    }
    return RkgStatusSuccess;
}

void RkgSurface::GetScaledDirections(std::uint8_t& u, std::uint8_t& v) const {
    u = 0;
    v = 0;
    // The type test justifies the cast below. Other surfaces report no scaled direction.
    if (IsOfType(RkgTypeParamSurface)) {
        const Point2 factors = static_cast<const RkgParamSurface*>(this)->GetScaledDirections();
        u = factors.x != 0.0 ? 1 : 0;
        v = factors.y != 0.0 ? 1 : 0;
    }
}

// For each caller direction, the length that one unit of parameter stands for, or 0 when the
// parameter is not a length. A coefficient of -2 under a similarity of factor 3 gives 6. Without a
// similarity there is no single factor, and 1 is used.
Point2 RkgParamSurface::GetScaledDirections() const {
    const bool swapped = param.IsUVSwapped();
    const double f = hasTransformation && transformation.IsSimilarity() ? transformation.GetLengthFactor() : 1.0;
    const Point2 a = param.GetParameterScale();
    return Point2(IsLengthParameter(swapped ? 0 : 1) ? std::fabs(a.x) * f : 0.0,
                  IsLengthParameter(swapped ? 1 : 0) ? std::fabs(a.y) * f : 0.0);
}

// The default that sends ProjectPoint to the general search; kinds with a closed form override it.
std::int32_t RkgParamSurface::FindFeet(const Point3&, Point2*, std::uint32_t& count) const {
    count = 0;
    return RkgStatusNotOffered;
}

std::int32_t RkgParamSurface::ComputeLocalBox(const Box2&, Box3& out) const {
    out = Box3();
    return RkgStatusNotOffered;
}

std::int32_t RkgParamSurface::ComputeBoundingBox(const Box2& box, Box3& out) const {
    out = Box3();
    if (!(box.min.x <= box.max.x) || !(box.min.y <= box.max.y)) {
        return RkgStatusEmptyInterval;
    }
    const Point2 s0 = param.Map(box.min);
    const Point2 s1 = param.Map(box.max);
    // Sorted again, because a reversing map exchanges the ends and ComputeLocalBox expects min
    // below max.
    const Box2 implicitBox(Point2(std::fmin(s0.x, s1.x), std::fmin(s0.y, s1.y)),
                           Point2(std::fmax(s0.x, s1.x), std::fmax(s0.y, s1.y)));
    Box3 local;
    const std::int32_t status = ComputeLocalBox(implicitBox, local);
    // Without a transformation the local box is the answer. On a failure the status goes along
    // with whatever the kind left in local.
    if (status != RkgStatusSuccess || !hasTransformation) {
        out = local;
        return status;
    }
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of corner choose max over min in x, y and z: 5 is binary 101 and means
        // max x, min y, max z. The box around the moved corners encloses the surface but can be
        // larger than needed: a unit square turned by 45 degrees gives a width of about 1.41.
        const Point3 p((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                       (corner & 4) ? local.max.z : local.min.z);
        Box3AddPoint(out, transformation.TransformPoint(p), corner != 0);
    }
    return RkgStatusSuccess;
}

// Turns the kind's closed-form feet into distinct caller parameters inside the domain. parameters
// needs room for kMaxSurfaceFeet entries. RkgStatusNotOffered comes back for a transformation that
// is no similarity, under which feet would not stay feet, or from the kind itself.
std::int32_t RkgParamSurface::ClosedFormParameters(const Point3& point, Point2* parameters, std::uint32_t& kept) const {
    kept = 0;
    if (hasTransformation && !transformation.IsSimilarity()) {
        return RkgStatusNotOffered;
    }
    const Point3 local = hasTransformation ? InverseSimilarity(transformation, point) : point;
    Point2 feet[kMaxSurfaceFeet];
    std::uint32_t count = 0;
    const std::int32_t status = FindFeet(local, feet, count);
    if (status != RkgStatusSuccess) {
        return status;
    }
    const Box2 domain = param.GetDomain();
    for (std::uint32_t k = 0; k < count; ++k) {
        Point2 uv = param.Unmap(feet[k]);
        // Periodic directions land in the domain's first period.
        double* values[2] = {&uv.x, &uv.y};
        const double lows[2] = {domain.min.x, domain.min.y};
        const double highs[2] = {domain.max.x, domain.max.y};
        for (int d = 0; d < 2; ++d) {
            const double period = GetPeriod(d == 0 ? 1 : 0);
            double& v = *values[d];
            // A slack of 1e-9 relative to the bounds, wider than elsewhere, as closed-form angles
            // carry the rounding of the kind's formulas.
            const double tol = kRelative * 1e3 * (1.0 + std::fabs(lows[d]) + std::fabs(highs[d]));
            if (period > 0.0) {
                // Shifts v into the period that starts at the lower bound. With period 6, a bound
                // of 1 and v = -2: floor(-3 / 6) = -1, so v becomes 4.
                v -= period * std::floor((v - lows[d]) / period);
                // A value a rounding error below the bound was just carried almost a full period
                // up. If it then lies past the upper bound, it goes back to where it started, next
                // to the lower one.
                if (v > highs[d] + tol && v - period >= lows[d] - tol) {
                    v -= period;
                }
                // On a domain of a whole period the two ends are the same seam. The lower one is
                // chosen, so a foot there has one name and the duplicate test below can match it:
                // on 0 to 6, a value of 6 - 1e-10 becomes 0.
                if (highs[d] - v <= tol && std::fabs(v - period - lows[d]) <= tol) {
                    v = lows[d];
                }
            }
            // A foot off the patch (a point rounded just past the rim or the
            // apex, or one far off) goes to the nearest end of the range: on
            // the cone's meridian line the distance only grows away from the
            // foot, so the end is the patch's nearest point there.
            if (v < lows[d] - tol || v > highs[d] + tol) {
                // For a periodic v past the upper bound this is the way on to the lower bound of
                // the next period. With period 6 and range 0 to 2, v = 5 has 1 to go to the lower
                // end and 3 back to the upper, so it becomes 0; v = 3 has 3 and 1 and becomes 2.
                const double below = lows[d] - v + (period > 0.0 && v > highs[d] ? period : 0.0);
                const double above = v - highs[d];
                v = v < lows[d] || (period > 0.0 && below < above) ? lows[d] : highs[d];
            }
        }
        bool duplicate = false;
        // Tested after the clamping, since different feet can end on the same bound.
        for (std::uint32_t j = 0; j < kept && !duplicate; ++j) {
            duplicate = SameParameter(parameters[j].x, uv.x) && SameParameter(parameters[j].y, uv.y);
        }
        if (!duplicate) {
            parameters[kept++] = uv;
        }
    }
    return RkgStatusSuccess;
}

// Wraps the parameters in records. With all at 0 and several candidates it reduces them to the
// nearest; in the other cases the distances are not filled in, and ProjectPoint computes them.
std::int32_t RkgParamSurface::ClosedFormFeet(const Point3& point, std::uint8_t all, const double* tolerance,
                                             SurfaceProjectionResult* records, std::uint32_t& kept) const {
    Point2 parameters[kMaxSurfaceFeet];
    const std::int32_t status = ClosedFormParameters(point, parameters, kept);
    if (status != RkgStatusSuccess) {
        return status;
    }
    for (std::uint32_t k = 0; k < kept; ++k) {
        records[k] = SurfaceProjectionResult();
        records[k].uv = parameters[k];
    }
    // The nearest alone needs only the candidates' points; the rest of its
    // record follows for it alone.
    if (all == 0 && kept > 1) {
        std::uint32_t nearest = 0;
        for (std::uint32_t k = 0; k < kept; ++k) {
            Point3 p;
            const std::int32_t evaluated = Evaluate(records[k].uv, 0, tolerance, 1, &p);
            if (evaluated != RkgStatusSuccess) {
                return evaluated;
            }
            records[k].distance = Point3Distance(point, p);
            // Uses the ordering of the final sort, so the foot chosen here is the one that sorting
            // complete records would put first. At k = 0 the record is compared with itself and
            // stays.
            nearest = NearerRecord(records[k], records[nearest]) ? k : nearest;
        }
        records[0] = records[nearest];
        kept = 1;
    }
    return RkgStatusSuccess;
}

// Prefers the closed form and completes its records with one order 2 evaluation each. guess
// matters for the general search alone, as the closed form needs no start.
std::int32_t RkgParamSurface::ProjectPoint(const Point3& point, std::uint8_t all, const Point2* guess,
                                           const double* tolerance, std::uint8_t,
                                           RkgArray<SurfaceProjectionResult>& out) const {
    out.size = 0;
    if (!IsNumber(point.x) || !IsNumber(point.y) || !IsNumber(point.z)) {
        return RkgStatusBadArgument;
    }
    SurfaceProjectionResult records[kMaxSurfaceFeet];
    std::uint32_t kept = 0;
    const std::int32_t status = ClosedFormFeet(point, all, tolerance, records, kept);
    if (status == RkgStatusNotOffered) {
        // No closed form: the global search.
        return RkgSurface::ProjectPoint(point, all, guess, tolerance, 0, out);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    for (std::uint32_t k = 0; k < kept; ++k) {
        // Saved first, because the record that holds it is reset below.
        const Point2 uv = records[k].uv;
        Point3 grid[9];
        const std::int32_t evaluated = Evaluate(uv, 2, tolerance, 1, grid);
        if (evaluated != RkgStatusSuccess) {
            return evaluated;
        }
        SurfaceProjectionResult& record = records[k];
        record = SurfaceProjectionResult();
        const Point3 toPoint = Vector3Difference(point, grid[0]);
        record.distance = std::sqrt(Vector3Dot(toPoint, toPoint));
        record.info = 0;
        record.uv = uv;
        // Point, du, dv, duu, duv, dvv, normal, vector to the point.
        record.vectors[0] = grid[0];
        record.vectors[1] = grid[3];
        record.vectors[2] = grid[1];
        record.vectors[3] = grid[6];
        record.vectors[4] = grid[4];
        record.vectors[5] = grid[2];
        // As in FillSurfaceRecord, a foot with an undefined normal is kept, with the default
        // vector in its place.
        NormalFromGrid(*this, uv, grid, record.vectors[6]);
        record.vectors[7] = toPoint;
    }
    SortRecords(records, kept, NearerRecord);
    for (std::uint32_t k = 0; k < kept; ++k) {
        out.Append(records[k]);
        if (all == 0) {
            break;
        }
    }
    return RkgStatusSuccess;
}

// A short way for callers that want one foot's parameters. alone becomes true, and uv is written,
// only when the closed form leaves exactly one candidate. Success with alone false means none or
// several, and a caller then has to take ProjectPoint to choose among them.
std::int32_t RkgParamSurface::ProjectPointToOneFoot(const Point3& point, const double* tolerance, Point2& uv,
                                                    bool& alone) const {
    alone = false;
    if (!IsNumber(point.x) || !IsNumber(point.y) || !IsNumber(point.z)) {
        return RkgStatusBadArgument;
    }
    // The feet's parameters alone: no records to build for one answer.
    Point2 feet[kMaxSurfaceFeet];
    std::uint32_t kept = 0;
    std::int32_t status = ClosedFormParameters(point, feet, kept);
    if (status != RkgStatusSuccess || kept != 1) {
        return status;
    }
    // The evaluation ProjectPoint completes the record with, for its status.
    Point3 grid[9];
    // The grid is not used further. The call makes a surface that cannot be evaluated at the foot
    // fail here with the status ProjectPoint would give.
    status = Evaluate(feet[0], 2, tolerance, 1, grid);
    if (status != RkgStatusSuccess) {
        return status;
    }
    uv = feet[0];
    alone = true;
    return RkgStatusSuccess;
}
