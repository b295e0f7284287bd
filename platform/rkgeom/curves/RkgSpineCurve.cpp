/*
 * Evaluates a curve through a list of records: the cubic Hermite arc of the span holding the
 * parameter gives a point, which moves onto the two surfaces when both are set. EvaluateImplicit
 * leads: it picks the span, builds the arc, passes point and tangent to CarryOntoSurfaces, takes
 * the first derivative from CarriedTangent and the second from differences of its own first-order
 * results. The UVs start as interpolated guesses, become the feet, serve the normals and end in
 * lastUV. MakeSpineCurve must check the records first, since later code divides by span lengths
 * and reads the end records untested.
 */
#include "rkgeom/curves/RkgSpineCurve.h"

#include <algorithm>
#include <cmath>

#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// Steps of the alternating projection onto the two surfaces.
constexpr int kCarrySteps = 40;

bool Finite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

Point2 Lerp(const Point2& a, const Point2& b, double f) {
    return Point2(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f);
}

// The derivative of the carried point c: it runs along the section line
// n0 x n1 and stays in the plane across the arc (c - a(s)).t(s) = 0, so
// c'.t = |a'| - (c - a).t'.
std::int32_t CarriedTangent(const RkgSurface* const surfaces[2], const Point2 uv[2], const Point3 arc[3],
                            const Point3& carried, Point3& out) {
    // The UVs must be the feet that CarryOntoSurfaces ended on, because the section line is taken
    // from the surface normals there.
    Point3 normals[2];
    for (int k = 0; k < 2; ++k) {
        const std::int32_t status = surfaces[k]->EvaluateNormal(uv[k], nullptr, 1, normals[k]);
        if (status != RkgStatusSuccess) {
            return status;
        }
    }
    Point3 line = Vector3Cross(normals[0], normals[1]);
    const double speed = std::sqrt(Vector3Dot(arc[1], arc[1]));
    // Parallel normals, where the surfaces touch without crossing, leave no section line; an arc
    // with zero speed gives no plane across it.
    if (Vector3Normalize(line) != 0 || !(speed > 0.0)) {
        return RkgStatusUndefined;
    }
    const Point3 t = Vector3Scale(arc[1], 1.0 / speed);
    // This is t', the derivative of the unit tangent: the part of a'' across t, divided by the
    // speed. It is zero on a straight arc.
    const Point3 turn = Vector3Scale(Vector3Difference(arc[2], Vector3Scale(t, Vector3Dot(arc[2], t))), 1.0 / speed);
    // The cosine between the section line and the arc. Near zero the line lies in the plane across
    // the arc, and the rate below would grow without bound.
    const double along = Vector3Dot(line, t);
    if (!(std::fabs(along) > 1e-12)) {
        return RkgStatusUndefined;
    }
    // The order of the cross product does not matter: a reversed line flips the sign of along and
    // so of the rate, and the product stays the same. With speed 2, no turn and along 0.5 the rate
    // is 4, so the carried point moves twice as fast as the arc's.
    const double rate = (speed - Vector3Dot(Vector3Difference(carried, arc[0]), turn)) / along;
    out = Vector3Scale(line, rate);
    return RkgStatusSuccess;
}

}  // namespace

RkgSpineCurve::RkgSpineCurve(RkgSurface* first, RkgSurface* second, const RkgArray<RkgSpineRecord>& spineRecords)
    : RkgCurve(3),
      senses{1, 1, 1},
      startLimit(),
      endLimit(),
      startLimitType(0),
      endLimitType(0),
      chordError(0.0),
      angleError(0.0),
      parameterRespected(0),
      surfaces{RkgCountedPtr<RkgSurface>(first), RkgCountedPtr<RkgSurface>(second)},
      records(spineRecords),
      lastUV() {
    // The range is read from the records, so this has to wait until the initializers have filled
    // them.
    SetParam(RkgParam1d(GetNaturalRange()));
    startLimit = records.data[0].position;
    endLimit = records.data[records.size - 1].position;
}

RkgSpineCurve::RkgSpineCurve(const RkgSpineCurve& other)
    : RkgCurve(other),
      senses{other.senses[0], other.senses[1], other.senses[2]},
      startLimit(other.startLimit),
      endLimit(other.endLimit),
      startLimitType(other.startLimitType),
      endLimitType(other.endLimitType),
      chordError(other.chordError),
      angleError(other.angleError),
      parameterRespected(other.parameterRespected),
      surfaces(),
      records(other.records),
      lastUV{other.lastUV[0], other.lastUV[1]} {
    // The pointers start empty and receive clones here, so the copy's surfaces are its own, while
    // lastUV is carried over and GetLastUV answers alike on both curves.
    palvex::detail::CloneReference(other.surfaces[0], surfaces[0]);
    palvex::detail::CloneReference(other.surfaces[1], surfaces[1]);
}

RkgSpineCurve::~RkgSpineCurve() = default;

Interval RkgSpineCurve::GetNaturalRange() const {
    return Interval(records.data[0].parameter, records.data[records.size - 1].parameter);
}

// On entry p is the arc's point and uv holds guesses; both are updated in place. The plane across
// the arc stays fixed at the entry point, which is what CarriedTangent's formula assumes.
std::int32_t RkgSpineCurve::CarryOntoSurfaces(const Point3& tangent, Point3& p, Point2* uv) const {
    Point3 across = tangent;
    if (Vector3Normalize(across) != 0) {
        return RkgStatusUndefined;
    }
    const Point3 anchor = p;
    for (int step = 0; step < kCarrySteps; ++step) {
        Point3 feet[2];
        for (int k = 0; k < 2; ++k) {
            std::uint8_t found = 0;
            SurfaceProjectionResult foot;
            const std::int32_t status =
                surfaces[k]->ProjectPointFrom(surfaces[k]->GetDomain(), p, uv[k], nullptr, 0, found, foot);
            if (status != RkgStatusSuccess) {
                return status;
            }
            if (found == 0) {
                return RkgStatusNoConvergence;
            }
            // The foot becomes the guess for the next step, so each search starts close to its
            // answer and the caller receives the final UVs.
            uv[k] = foot.uv;
            feet[k] = foot.vectors[0];
        }
        // The middle of the two feet, kept in the plane across the arc.
        Point3 next = Vector3Scale(Vector3Add(feet[0], feet[1]), 0.5);
        // Takes out the drift along the arc. With the anchor at zero and across = (1, 0, 0), a
        // middle of (0.2, 1, 0) becomes (0, 1, 0). Without this the point could slide along the
        // section, away from its parameter.
        next = Vector3Difference(next, Vector3Scale(across, Vector3Dot(Vector3Difference(next, anchor), across)));
        const double moved = Point3Distance(next, p);
        p = next;
        // Both tests are needed: the feet must coincide and the point must have stopped moving.
        // The tolerance grows with the coordinates: at (3, 4, 2) it is 1e-12.
        if (Point3Distance(feet[0], feet[1]) <= 1e-13 * (1.0 + std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z)) &&
            moved <= 1e-13 * (1.0 + std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z))) {
            return RkgStatusSuccess;
        }
    }
    return RkgStatusSuccess;
}

std::int32_t RkgSpineCurve::EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide, Point3* out) const {
    if (order > 2) {
        return RkgStatusUndefined;
    }
    // The span [k, k + 1] holding s (the left one at a record when asked).
    std::uint32_t k = 0;
    // For record parameters 0, 1, 3 and s = 1, leftSide picks the span [0, 1] and otherwise [1,
    // 3]. The search stops at the last span, so an s outside the records extends the first or last
    // arc.
    while (k + 2 < records.size &&
           (leftSide != 0 ? s > records.data[k + 1].parameter : s >= records.data[k + 1].parameter)) {
        ++k;
    }
    const RkgSpineRecord& a = records.data[k];
    const RkgSpineRecord& b = records.data[k + 1];
    const double h = b.parameter - a.parameter;
    const double x = (s - a.parameter) / h;
    // Hermite basis and its derivatives in x.
    const double h00[3] = {2 * x * x * x - 3 * x * x + 1, 6 * x * x - 6 * x, 12 * x - 6};
    const double h10[3] = {x * x * x - 2 * x * x + x, 3 * x * x - 4 * x + 1, 6 * x - 4};
    const double h01[3] = {-2 * x * x * x + 3 * x * x, -6 * x * x + 6 * x, -12 * x + 6};
    const double h11[3] = {x * x * x - x * x, 3 * x * x - 2 * x, 6 * x - 2};
    // The basis works in x, which runs from 0 to 1 over the span, so the tangents are scaled by h
    // here and derivative d is divided by h to the power d in the loop: for h = 2 the factors are
    // 1, 0.5 and 0.25.
    const Point3 ta = Vector3Scale(a.tangent, a.scale * h);
    const Point3 tb = Vector3Scale(b.tangent, b.scale * h);
    double factor = 1.0;
    Point3 arc[3];
    // All three orders are built whatever was asked, because the carry needs arc[1] and its
    // tangent needs arc[2].
    for (std::uint32_t d = 0; d <= 2; ++d) {
        Point3 v = Vector3Add(Vector3Scale(a.position, h00[d]), Vector3Scale(ta, h10[d]));
        v = Vector3Add(v, Vector3Add(Vector3Scale(b.position, h01[d]), Vector3Scale(tb, h11[d])));
        arc[d] = Vector3Scale(v, factor);
        factor /= h;
    }
    for (std::uint32_t d = 0; d <= order; ++d) {
        out[d] = arc[d];
    }
    // A single surface is not enough: the bare arc is then the answer, and lastUV keeps its
    // earlier value.
    if (!surfaces[0] || !surfaces[1]) {
        return RkgStatusSuccess;
    }
    Point2 uv[2] = {Lerp(a.uv[0], b.uv[0], x), Lerp(a.uv[1], b.uv[1], x)};
    std::int32_t status = CarryOntoSurfaces(arc[1], out[0], uv);
    if (status != RkgStatusSuccess) {
        return status;
    }
    // Derivatives are the carried curve's, not the bare arc's.
    if (order >= 1) {
        const RkgSurface* const both[2] = {surfaces[0].GetPointer(), surfaces[1].GetPointer()};
        status = CarriedTangent(both, uv, arc, out[0], out[1]);
    }
    if (status == RkgStatusSuccess && order == 2) {
        // Differences of the carried tangent, kept within the records: the
        // surfaces' domains may end there.
        const Interval natural = GetNaturalRange();
        // Over records from 0 to 10 the step is 1e-4: s = 5 uses 4.9999 and 5.0001, s = 0 uses 0
        // and 0.0002, and s = 10 uses 9.9999 and 10. Dividing by the actual gap keeps the
        // shortened case right. The nested calls ask for order 1, so they go no deeper.
        const double step = 1e-5 * (natural.max - natural.min);
        const double below = std::max(s - step, natural.min);
        const double above = std::min(below + 2.0 * step, natural.max);
        Point3 lo[2];
        Point3 hi[2];
        status = EvaluateImplicit(below, 1, leftSide, lo);
        if (status == RkgStatusSuccess) {
            status = EvaluateImplicit(above, 1, leftSide, hi);
        }
        out[2] = Vector3Scale(Vector3Difference(hi[1], lo[1]), 1.0 / (above - below));
    }
    if (status == RkgStatusSuccess) {
        // Stored last, since the nested calls for order 2 have left the UVs of their own points
        // here.
        lastUV[0] = uv[0];
        lastUV[1] = uv[1];
    }
    return status;
}

RkgCurve* RkgSpineCurve::CreateCopy() const {
    return new RkgSpineCurve(*this);
}

std::int32_t MakeSpineCurve(RkgSurface* first, RkgSurface* second, const RkgArray<RkgSpineRecord>& records,
                            RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    if (records.size < 2) {
        return RkgStatusBadArgument;
    }
    for (std::uint32_t i = 0; i < records.size; ++i) {
        const RkgSpineRecord& r = records.data[i];
        // Equal parameters are refused as well as descending ones, as a span of length zero would
        // make EvaluateImplicit divide by zero. The negated comparison also refuses NaN.
        if (!Finite(r.position) || !Finite(r.tangent) || !std::isfinite(r.parameter) || !std::isfinite(r.scale) ||
            (i > 0 && !(r.parameter > records.data[i - 1].parameter))) {
            return RkgStatusBadArgument;
        }
    }
    out = new RkgSpineCurve(first, second, records);
    return RkgStatusSuccess;
}

std::uint32_t RkgSpineCurve::FindRecord(double parameter) const noexcept {
    // Keeps the unsigned size - 2 below from wrapping round.
    if (records.size < 2) {
        return 0;
    }
    std::uint32_t lo = 0;
    std::uint32_t hi = records.size - 2;
    // The last span whose start is at most the parameter.
    while (lo < hi) {
        // Rounding up makes the loop end: with hi = lo + 1 a mid rounded down would be lo again
        // and nothing would shrink. For parameters 0, 1, 3, 6 and the value 2, mid 1 raises lo to
        // 1, mid 2 lowers hi to 1, and the answer is 1.
        const std::uint32_t mid = (lo + hi + 1) / 2;
        if (records.data[mid].parameter <= parameter) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return lo;
}

std::int32_t RkgSpineCurve::ListPointsAndTangents(const Interval& range, RkgArray<Point3>& points,
                                                  RkgArray<Point3>& tangents) const {
    points.Clear();
    tangents.Clear();
    if (!std::isfinite(range.min) || !std::isfinite(range.max)) {
        return RkgStatusBadArgument;
    }
    if (!(range.min <= range.max)) {
        return RkgStatusEmptyInterval;
    }
    const RkgParam1d& map = GetParametrization();
    RkgArray<double> at;
    at.Append(range.min);
    // Records in the caller's parameter t = (s - b) / a, ascending either way.
    RkgArray<double> inside;
    for (std::uint32_t i = 0; i < records.size; ++i) {
        const double t = (records.data[i].parameter - map.GetOffset()) / map.GetCoefficient();
        // Strictly inside, so a record that falls on an end of the range is not listed twice.
        if (t > range.min && t < range.max) {
            inside.Append(t);
        }
    }
    // A negative coefficient reverses the order: with -1 and no offset, records 1, 2, 3 become -1,
    // -2, -3.
    std::sort(inside.data, inside.data + inside.size);
    at.AppendArray(inside);
    // A range of a single point yields one entry, not two.
    if (range.max > range.min) {
        at.Append(range.max);
    }
    for (std::uint32_t i = 0; i < at.size; ++i) {
        Point3 d[2];
        const std::int32_t status = Evaluate(at.data[i], 1, nullptr, 0, d);
        const double length = std::sqrt(Vector3Dot(d[1], d[1]));
        if (status != RkgStatusSuccess || !(length > 0.0)) {
            // A failure part way leaves both arrays empty, so they stay equal in length.
            points.Clear();
            tangents.Clear();
            return status != RkgStatusSuccess ? status : RkgStatusUndefined;
        }
        points.Append(d[0]);
        tangents.Append(Vector3Scale(d[1], 1.0 / length));
    }
    return RkgStatusSuccess;
}
