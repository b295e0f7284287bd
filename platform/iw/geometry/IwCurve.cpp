/*
 * Gives curves everything that does not depend on their shape, with the straight line as a
 * concrete shape at the end. A caller's parameter passes through ToOwn to the derived class's
 * EvaluateOwn, and derivatives come back scaled by the slope of that map; breaks and the natural
 * interval travel the other way through ToKit. The shared state is interval, scale and offset:
 * trims move only the interval, reparametrising and reversing rewrite the map, and the shape
 * itself changes through TransformOwn. Continuity, chord length, degeneracy and closure are worked
 * out from evaluations and breaks. Status 1000 means success, and a derived constructor has to
 * call ResetParametrisation once its data is in place.
 */
#include "iw/geometry/IwCurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
bool IsFinite(const IwVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// A single-point interval (min == max) passes, so code that divides by the length has to test for
// that itself.
bool IsUsableInterval(const IwExtent1d& e) { return std::isfinite(e.min) && std::isfinite(e.max) && e.min <= e.max; }

// Two values of one order agree to a part in 1e9 of the larger (of 1 for
// points and derivatives smaller than that).
bool Agree(const IwVector3d& a, const IwVector3d& b) {
    // Vectors of length 1000 may differ by 1e-6, vectors of length 0.5 by 1e-9.
    return (a - b).Length() <= 1e-9 * std::max({1.0, a.Length(), b.Length()});
}

// The part of the second derivative across the tangent, over the squared
// speed: the curvature vector, independent of the parametrisation.
IwVector3d CurvatureVector(const IwVector3d& d1, const IwVector3d& d2) {
    // Needs a nonzero d1. With d1 = (2,0,0) and d2 = (3,4,0), speed2 is 4, the part along the
    // tangent is (3,0,0), and the result is (0,4,0) / 4 = (0,1,0).
    const double speed2 = d1.Dot(d1);
    const IwVector3d across = d2 - d1 * (d2.Dot(d1) / speed2);
    return across * (1.0 / speed2);
}

// How the curve arriving with the values `in` leaves with `out` (point and
// derivatives 1 to 3 each).
IwContinuityType Joint(const IwTA<IwVector3d>& in, const IwTA<IwVector3d>& out) {
    if (!Agree(in[0], out[0])) return IW_CT_G0;
    // Equal first derivatives settle the C branch: if the second ones then differ the answer is
    // C1, with no curvature test.
    if (Agree(in[1], out[1])) {
        if (!Agree(in[2], out[2])) return IW_CT_C1;
        return Agree(in[3], out[3]) ? IW_CT_C3 : IW_CT_C2;
    }
    IwVector3d a = in[1], b = out[1];
    // Only directions are compared here, so a change of speed still gives G1, while opposite
    // tangents give G0. Both tangents must unitize before CurvatureVector divides by their squared
    // lengths.
    if (a.Unitize() != 1000 || b.Unitize() != 1000 || !Agree(a, b)) return IW_CT_G0;
    return Agree(CurvatureVector(in[1], in[2]), CurvatureVector(out[1], out[2])) ? IW_CT_G2 : IW_CT_G1;
}
}  // namespace

// Any value other than 2 becomes 3. The interval cannot be set yet, because GetOwnInterval is pure
// virtual until the derived part is constructed.
IwCurve::IwCurve(std::uint32_t dimension) noexcept : dimension(dimension == 2 ? 2 : 3) {}

IwCurve::~IwCurve() = default;

std::uint32_t IwCurve::GetTypeId() const { return kTypeId; }

bool IwCurve::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwGeometry::IsKindOf(typeId); }

bool IwCurve::IsRational() const { return false; }

void IwCurve::ResetParametrisation() {
    interval = GetOwnInterval();
    scale = 1.0;
    offset = 0.0;
}

IwExtent1d IwCurve::GetNaturalInterval() const noexcept {
    const IwExtent1d own = GetOwnInterval();
    // A reversed map swaps the ends: with scale -1 and offset 6, the own interval [2, 4] gives a =
    // 4 and b = 2, so they are put back in order.
    const double a = ToKit(own.min), b = ToKit(own.max);
    return a <= b ? IwExtent1d{a, b} : IwExtent1d{b, a};
}

std::uint32_t IwCurve::EvaluatePoint(double t, IwVector3d& point) const {
    return EvaluatePointExtended(t, kDefaultTolerance, 0, point);
}

// The tolerance and flag are ignored here. A finite t outside the interval is not clamped but
// handed on, and at a break the right-hand side is taken.
std::uint32_t IwCurve::EvaluatePointExtended(double t, double, std::uint32_t, IwVector3d& point) const {
    if (!std::isfinite(t)) return 1007;
    return EvaluateOwn(ToOwn(t), 0, false, &point);
}

std::uint32_t IwCurve::Evaluate(double t, std::uint32_t n, bool fromLeft, IwTA<IwVector3d>& values) const {
    return EvaluateExtended(t, n, fromLeft, kDefaultTolerance, 0, values);
}

std::uint32_t IwCurve::EvaluateExtended(double t, std::uint32_t n, bool fromLeft, double, std::uint32_t,
                                        IwTA<IwVector3d>& values) const {
    // The order limit protects the fixed array below, which has room for the point and
    // kMaxDerivativeOrder derivatives.
    if (!std::isfinite(t) || n > kMaxDerivativeOrder) {
        values.RemoveAll();
        return 1007;
    }
    IwVector3d own[kMaxDerivativeOrder + 1];
    for (std::uint32_t k = 0; k <= n; ++k) own[k] = IwVector3d{0, 0, 0};
    // A reversed map turns the left of a kit break into the right of the own one.
    const std::uint32_t status = EvaluateOwn(ToOwn(t), n, scale < 0 ? !fromLeft : fromLeft, own);
    if (status != 1000) {
        values.RemoveAll();
        return status;
    }
    // Chain rule: derivative k is multiplied by scale to the power k. With scale -2 the point
    // keeps its value, the first derivative is multiplied by -2 and the second by 4.
    double factor = 1.0;
    if (values.GetSize() == n + 1) {
        // A caller's kept array of this order is written in place.
        IwVector3d* const out = &values[0];
        for (std::uint32_t k = 0; k <= n; ++k) {
            out[k] = own[k] * factor;
            factor *= scale;
        }
        return 1000;
    }
    values.RemoveAll();
    values.Reserve(n + 1);
    for (std::uint32_t k = 0; k <= n; ++k) {
        values.Add(own[k] * factor);
        factor *= scale;
    }
    return 1000;
}

std::uint32_t IwCurve::GetEndPoints(IwVector3d& start, IwVector3d& end, double* startParameter,
                                    double* endParameter) const {
    // The parameters are written before anything is evaluated, so they are set even when an
    // evaluation fails.
    if (startParameter != nullptr) *startParameter = interval.min;
    if (endParameter != nullptr) *endParameter = interval.max;
    const std::uint32_t status = EvaluatePoint(interval.min, start);
    return status != 1000 ? status : EvaluatePoint(interval.max, end);
}

std::uint32_t IwCurve::TrimWithInterval(const IwExtent1d& newInterval) {
    NotifyChange(3);
    // The limit is the natural interval, not the current one, so a curve of natural interval [0,
    // 10] trimmed to [2, 4] can next be given [1, 8].
    const IwExtent1d natural = GetNaturalInterval();
    if (!IsUsableInterval(newInterval) || newInterval.min < natural.min || newInterval.max > natural.max) return 1007;
    interval = newInterval;
    NotifyChange(4);
    return 1000;
}

std::uint32_t IwCurve::Trim() {
    NotifyChange(3);
    // The map stays as it is, so an earlier reversal or reparametrisation survives, unlike with
    // ResetParametrisation.
    interval = GetNaturalInterval();
    NotifyChange(4);
    return 1000;
}

std::uint32_t IwCurve::ReparametrizeWithInterval(const IwExtent1d& newInterval) {
    NotifyChange(3);
    if (!IsUsableInterval(newInterval) || !(newInterval.max > newInterval.min) ||
        !(interval.max > interval.min))
        return 1007;
    // The new kit parameter s maps to the old t = a + (s - c)·k, k = old / new length.
    const double k = (interval.max - interval.min) / (newInterval.max - newInterval.min);
    const double tAtZero = interval.min - newInterval.min * k;
    // Has to come before scale is changed, since tAtZero is an old toolkit parameter and needs the
    // old slope.
    offset = scale * tAtZero + offset;
    scale *= k;
    interval = newInterval;
    NotifyChange(4);
    return 1000;
}

std::uint32_t IwCurve::ReverseParameter() {
    NotifyChange(3);
    // The new s gives the old t = min + max - s.
    const double sum = interval.min + interval.max;
    // Uses the old scale, so it precedes the sign change. For [2, 4] under an identity map the
    // offset becomes 6 and the scale -1: parameter 2 now reaches own 4, and the interval itself
    // stays the same.
    offset = scale * sum + offset;
    scale = -scale;
    NotifyChange(4);
    return 1000;
}

std::uint32_t IwCurve::GetOwnBreaks(IwTA<double>& breaks) const {
    const IwExtent1d own = GetOwnInterval();
    // Describes a curve of one piece; a curve with interior joints has to override this for them
    // to be seen by the break and continuity queries.
    breaks = {own.min, own.max};
    return 1000;
}

std::uint32_t IwCurve::Copy(IwContext* into, IwCurve*& copy) const {
    copy = MakeCopy(into);
    if (copy == nullptr) return 1006;
    // MakeCopy yields the data in its own parametrisation, so the trim, reversal and
    // reparametrisation are carried over here. Without these lines the copy would have the same
    // shape over different parameters.
    copy->dimension = dimension;
    copy->interval = interval;
    copy->scale = scale;
    copy->offset = offset;
    return 1000;
}

std::uint32_t IwCurve::Transform(const IwAxis2Placement& placement, const IwVector3d* factors) {
    NotifyChange(3);
    IwVector3d s{1, 1, 1};
    if (factors != nullptr) {
        s = *factors;
        for (double f : {s.x, s.y, s.z})
            if (!std::isfinite(f) || f == 0.0) return 1007;
    }
    // Columns: the placement's axes, each scaled by its coordinate's factor.
    const IwVector3d x = placement.GetXAxis() * s.x, y = placement.GetYAxis() * s.y,
                     z = placement.GetZAxis() * s.z;
    // A point p goes to origin + x·p.x + y·p.y + z·p.z, so the scaling acts before the placement.
    // Negative factors are accepted and mirror the curve.
    IwAffine3d map{{{x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z}}, placement.GetOrigin()};
    if (dimension == 2) {
        // Clearing the z row keeps a 2D curve in z = 0 even when the placement is tilted or lifted
        // out of that plane.
        map.rows[2] = {0, 0, 0};
        map.translation.z = 0;
    }
    const std::uint32_t status = TransformOwn(map);
    if (status != 1000) return status;
    NotifyChange(4);
    return 1000;
}

std::uint32_t IwCurve::ConvertTo2d() {
    if (dimension == 2) return 1000;
    NotifyChange(3);
    const IwAffine3d flatten{{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {0, 0, 0}};
    // The dimension changes only after this succeeds: a 3D line along z flattens to a zero
    // direction, is refused by TransformOwn and stays 3D.
    const std::uint32_t status = TransformOwn(flatten);
    if (status != 1000) return status;
    dimension = 2;
    NotifyChange(4);
    return 1000;
}

std::uint32_t IwCurve::ConvertTo3d() {
    if (dimension == 3) return 1000;
    NotifyChange(3);
    dimension = 3;
    NotifyChange(4);
    return 1000;
}

std::uint32_t IwCurve::GetBreakParameters(IwTA<double>& breaks) const {
    breaks.RemoveAll();
    IwTA<double> own;
    const std::uint32_t status = GetOwnBreaks(own);
    if (status != 1000) return status;
    std::vector<double> kit;
    for (std::uint32_t i = 0; i < own.GetSize(); ++i) {
        const double t = ToKit(own[i]);
        // The strict comparisons keep the interval's ends from appearing twice, since they are
        // added separately below. Own breaks 0, 1, 2, 3 over the interval [0.5, 2.5] give 0.5, 1,
        // 2, 2.5.
        if (t > interval.min && t < interval.max) kit.push_back(t);
    }
    // Under a reversed map, ascending own breaks arrive here in descending order.
    std::sort(kit.begin(), kit.end());
    breaks.Add(interval.min);
    for (double t : kit) breaks.Add(t);
    breaks.Add(interval.max);
    return 1000;
}

std::uint32_t IwCurve::GetBreakParametersTol(double tolerance, IwTA<double>& breaks) const {
    IwTA<double> own;
    const std::uint32_t status = GetBreakParameters(own);
    if (status != 1000) return status;
    const std::uint32_t last = own.GetSize() - 1;
    // Holds the last break accepted, not merely the previous one. With tolerance 0.1 the breaks 0,
    // 0.06, 0.12, 0.95, 1 become 0, 0.12, 1: 0.06 is too near 0, and 0.95 too near the end.
    double kept = own[0];
    breaks.Add(kept);
    for (std::uint32_t i = 1; i < last; ++i)
        if (own[i] - kept >= tolerance && own[last] - own[i] >= tolerance) {
            kept = own[i];
            breaks.Add(kept);
        }
    breaks.Add(own[last]);
    return 1000;
}

std::uint32_t IwCurve::GetEndContinuity(IwContinuityType& lowest, IwTA<IwContinuityType>& perBreak) const {
    perBreak.RemoveAll();
    lowest = IW_CT_SMOOTH;
    IwTA<double> breaks;
    std::uint32_t status = GetBreakParameters(breaks);
    if (status != 1000) return status;
    const std::uint32_t last = breaks.GetSize() - 1;
    IwTA<IwVector3d> start, end;
    // Order 3 because Joint reads up to the third derivative. The start is taken from the right
    // and the end from the left, so both values belong to pieces inside the interval.
    if ((status = Evaluate(breaks[0], 3, false, start)) != 1000) return status;
    if ((status = Evaluate(breaks[last], 3, true, end)) != 1000) return status;
    // The end is the arriving side and the start the leaving one, as when going round a closed
    // curve. The result fills both end entries but does not lower lowest.
    const IwContinuityType closure = Agree(start[0], end[0]) ? Joint(end, start) : IW_CT_G0;
    perBreak.Add(closure);
    for (std::uint32_t i = 1; i < last; ++i) {
        IwTA<IwVector3d> in, out;
        if ((status = Evaluate(breaks[i], 3, true, in)) != 1000 ||
            (status = Evaluate(breaks[i], 3, false, out)) != 1000) {
            // Entries already added are withdrawn, so a failure leaves an empty list rather than a
            // partial one.
            perBreak.RemoveAll();
            lowest = IW_CT_SMOOTH;
            return status;
        }
        const IwContinuityType joint = Joint(in, out);
        perBreak.Add(joint);
        lowest = std::min(lowest, joint);
    }
    perBreak.Add(closure);
    return 1000;
}

std::uint32_t IwCurve::ChordLength(const IwExtent1d& over, std::uint32_t n, double& length) const {
    length = 0.0;
    if (n == 0 || !IsUsableInterval(over)) return 1007;
    IwVector3d previous{};
    std::uint32_t status = EvaluatePoint(over.min, previous);
    for (std::uint32_t i = 1; i <= n && status == 1000; ++i) {
        IwVector3d next{};
        // The product is a double before the division by n, so no integer division occurs. A line
        // with direction (3,0,0) over [0, 2] with n = 2 is sampled at 0, 1 and 2 and gives 3 + 3 =
        // 6.
        status = EvaluatePoint(over.min + (over.max - over.min) * i / n, next);
        length += (next - previous).Length();
        previous = next;
    }
    if (status != 1000) length = 0.0;
    return status;
}

bool IwCurve::IsDegenerate(double tolerance) const {
    // The break parameters and points between them: a degree below that of
    // the pieces cannot hide a loop between the samples.
    IwTA<double> breaks;
    if (GetBreakParameters(breaks) != 1000) return false;
    IwVector3d start{};
    if (EvaluatePoint(interval.min, start) != 1000) return false;
    // A cubic gets 8 steps per piece, hence 9 points with both ends. An evaluation that fails
    // makes the answer false, so a curve that cannot be evaluated is not reported as degenerate.
    const std::uint32_t perPiece = 2 * (GetDegree() + 1);
    for (std::uint32_t b = 0; b + 1 < breaks.GetSize(); ++b)
        for (std::uint32_t i = 0; i <= perPiece; ++i) {
            IwVector3d p{};
            if (EvaluatePoint(breaks[b] + (breaks[b + 1] - breaks[b]) * i / perPiece, p) != 1000) return false;
            if ((p - start).Length() > tolerance) return false;
        }
    return true;
}

bool IwCurve::IsClosedOnInterval(const IwExtent1d& over, double tolerance) const {
    IwVector3d a{}, b{};
    if (!IsUsableInterval(over) || EvaluatePoint(over.min, a) != 1000 || EvaluatePoint(over.max, b) != 1000)
        return false;
    return (a - b).Length() <= tolerance;
}

bool IwCurve::IsClosedWithTolerance(double tolerance) const { return IsClosedOnInterval(interval, tolerance); }

IwLine::IwLine(std::uint32_t dimension, const IwVector3d& origin, const IwVector3d& direction,
               const IwExtent1d& own) noexcept
    : IwCurve(dimension), origin(origin), direction(direction), own(own) {
    // Asks GetDimension rather than the argument, because the base has already reduced it to 2 or
    // 3.
    if (GetDimension() == 2) {
        this->origin.z = 0;
        this->direction.z = 0;
    }
    // Comes last because it reads the interval through GetOwnInterval, which returns the member
    // own.
    ResetParametrisation();
}

std::uint32_t IwLine::CreateLine(IwContext* context, std::uint32_t dimension, const IwVector3d& origin,
                                 const IwVector3d& direction, const IwExtent1d& interval, IwLine*& line) {
    line = nullptr;
    IwVector3d d = direction;
    // Flattened before the length test, so a 2D line whose direction runs purely along z is
    // refused instead of collapsing to a point.
    if (dimension == 2) d.z = 0;
    if (!IsFinite(origin) || !IsFinite(d) || d.Length() == 0.0 || !IsUsableInterval(interval)) return 1007;
    line = new (context) IwLine(dimension, origin, direction, interval);
    return line != nullptr ? 1000 : 1006;
}

IwLine::~IwLine() = default;
std::uint32_t IwLine::GetTypeId() const { return kTypeId; }
bool IwLine::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwCurve::IsKindOf(typeId); }
std::uint32_t IwLine::GetDegree() const { return 1; }
bool IwLine::IsAnalytic() const { return true; }
IwExtent1d IwLine::GetOwnInterval() const { return own; }

std::uint32_t IwLine::EvaluateOwn(double u, std::uint32_t n, bool, IwVector3d* values) const {
    // The direction is not normalised, so u counts multiples of it: with direction (2,0,0), u = 3
    // lies 6 from the origin. One smooth piece has no sides to tell apart, so the left flag is
    // unused.
    values[0] = origin + direction * u;
    if (n >= 1) values[1] = direction;
    for (std::uint32_t k = 2; k <= n; ++k) values[k] = IwVector3d{0, 0, 0};
    return 1000;
}

// Passes the full own interval, not the trimmed one; Copy then sets the current interval and map.
IwCurve* IwLine::MakeCopy(IwContext* into) const { return new (into) IwLine(GetDimension(), origin, direction, own); }

std::uint32_t IwLine::TransformOwn(const IwAffine3d& map) {
    // A direction takes only the linear part of the map, without the translation. It is checked
    // before either member is assigned, so a refused map leaves the line unchanged; the negated
    // comparison also rejects a NaN length.
    const IwVector3d d = map.Vector(direction);
    if (!(d.Length() > 0.0)) return 1007;
    origin = map.Point(origin);
    direction = d;
    return 1000;
}
