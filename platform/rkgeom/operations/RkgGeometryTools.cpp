/*
 * Intersects segments, fits lines to points, computes curve frames, merges check statuses and
 * gives slots geometry that nothing outside them shares. The numeric routines report failure
 * through a status and compare against thresholds scaled by the size of their input, so behaviour
 * does not hinge on the units used. The uniqueness routines rest on reference counts: a geometry
 * is cloned when more references exist than the slots passed in account for. The public overloads
 * for surfaces and curves forward to shared templates. No state is kept between calls.
 */
#include "rkgeom/operations/RkgGeometryTools.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// Relative threshold for degenerate lengths, parallel directions and vanishing derivatives; it is
// multiplied by a magnitude taken from the input before use.
constexpr double kRelative = 1e-12;
// In MergeCheckStatus a stored status of this value gives way to a later non-zero one.
constexpr std::int32_t kAcceptableStatus = 6;

bool IsFinitePoint(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

double Norm(const Point3& v) { return std::sqrt(Vector3Dot(v, v)); }

Point3 Along(const Point3& origin, const Point3& direction, double t) {
    return Vector3Add(origin, Vector3Scale(direction, t));
}

// Compares with the last point only, which suffices for the at most two points CollinearOverlap
// adds to a cleared list.
void AddPoint(RkgArray<Point3>& out, const Point3& p, double tolerance) {
    if (out.size == 0 || Point3Distance(out.data[out.size - 1], p) > tolerance) {
        out.Append(p);
    }
}

// Both ends of the overlap of collinear segments, in p1-p2's fractions.
void CollinearOverlap(const Point3& p1, const Point3& d1, const Point3& q1, const Point3& q2, double tolerance,
                      RkgArray<Point3>& out) {
    // Needs a non-zero d1, since a divides both fractions; RkgIntersectSegments handles point-like
    // segments earlier. With p from x=0 to 10 and q from x=4 to 15, the fractions 0.4 and 1.5 clip
    // to 0.4 and 1, giving points at x=4 and x=10.
    const double a = Vector3Dot(d1, d1);
    const double s1 = Vector3Dot(Vector3Difference(q1, p1), d1) / a;
    const double s2 = Vector3Dot(Vector3Difference(q2, p1), d1) / a;
    // The tolerance is a length, so it is divided by the length of d1 to compare with fractions.
    const double slack = tolerance / std::sqrt(a);
    const double lo = std::max(0.0, std::min(s1, s2));
    const double hi = std::min(1.0, std::max(s1, s2));
    if (lo > hi + slack) {
        return;
    }
    // Across a gap within tolerance lo exceeds hi. Taking the smaller first and the larger second
    // keeps the order along d1, and AddPoint then merges the two into one.
    AddPoint(out, Along(p1, d1, std::min(lo, hi)), tolerance);
    AddPoint(out, Along(p1, d1, hi < lo ? lo : hi), tolerance);
}

// The largest eigenvalue of the symmetric matrix (closed form).
double LargestEigenvalue(const double c[3][3]) {
    const double off = c[0][1] * c[0][1] + c[0][2] * c[0][2] + c[1][2] * c[1][2];
    // A diagonal matrix carries its eigenvalues on the diagonal. Leaving here also avoids dividing
    // by p, which is zero when all three are equal.
    if (off == 0.0) {
        return std::max({c[0][0], c[1][1], c[2][2]});
    }
    const double q = (c[0][0] + c[1][1] + c[2][2]) / 3.0;
    const double spread = (c[0][0] - q) * (c[0][0] - q) + (c[1][1] - q) * (c[1][1] - q) +
                          (c[2][2] - q) * (c[2][2] - q) + 2.0 * off;
    const double p = std::sqrt(spread / 6.0);
    double b[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            b[i][j] = (c[i][j] - (i == j ? q : 0.0)) / p;
        }
    }
    const double det = b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) -
                       b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
                       b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]);
    // Rounding can push det / 2 just past 1, where acos gives NaN, hence the clamp. Phi lies
    // between 0 and pi/3, which selects the largest root. For rows (2,1,0), (1,2,0), (0,0,2): q is
    // 2, det is 0, phi is pi/6 and the result is 3.
    const double phi = std::acos(std::clamp(det / 2.0, -1.0, 1.0)) / 3.0;
    return q + 2.0 * p * std::cos(phi);
}

// The geometries of the slots with the number of distinct listed slots
// holding each; first listing order kept for the out list.
template <class G>
std::int32_t MakeSlotsUnique(const RkgArray<RkgCountedPtr<G>*>& slots, RkgArray<G*>& out) {
    out.Clear();
    std::unordered_set<const RkgCountedPtr<G>*> seenSlots;
    std::unordered_map<G*, std::uint32_t> holders;
    std::vector<G*> order;
    std::vector<RkgCountedPtr<G>*> distinctSlots;
    for (std::uint32_t i = 0; i < slots.size; ++i) {
        RkgCountedPtr<G>* const slot = slots.data[i];
        if (slot == nullptr) {
            return RkgStatusBadArgument;
        }
        // A slot listed twice holds one reference, so counting it twice would hide an outside
        // holder.
        if (!seenSlots.insert(slot).second || slot->IsNull()) {
            continue;
        }
        distinctSlots.push_back(slot);
        G* const geometry = slot->GetPointer();
        if (holders[geometry]++ == 0) {
            order.push_back(geometry);
        }
    }
    std::unordered_map<G*, RkgCountedPtr<G>> clones;
    for (G* geometry : order) {
        // References beyond the listed slots belong to someone else. With 3 references and 2
        // listed slots the geometry is cloned; with 2 and 2 it stays, still shared between those
        // slots.
        if (geometry->GetReferenceCount() <= holders[geometry]) {
            continue;
        }
        RkgCountedPtr<G> copy;
        const std::int32_t status = geometry->Clone(copy);
        if (status != RkgStatusSuccess) {
            return status;
        }
        clones.emplace(geometry, copy);
    }
    // Slots change only after every clone has succeeded, so a failure leaves them all as they were
    // and out empty. Slots that shared a geometry receive the same clone and go on sharing.
    for (RkgCountedPtr<G>* slot : distinctSlots) {
        const auto found = clones.find(slot->GetPointer());
        if (found != clones.end()) {
            *slot = found->second;
        }
    }
    for (G* geometry : order) {
        const auto found = clones.find(geometry);
        out.Append(found != clones.end() ? found->second.GetPointer() : geometry);
    }
    return RkgStatusSuccess;
}

template <class G>
std::int32_t MakeSlotUnique(RkgCountedPtr<G>& slot, G*& out) {
    // A failed clone leaves out null and the slot unchanged.
    out = nullptr;
    if (slot && slot->GetReferenceCount() > 1) {
        RkgCountedPtr<G> copy;
        const std::int32_t status = slot->Clone(copy);
        if (status != RkgStatusSuccess) {
            return status;
        }
        slot = copy;
    }
    out = slot.GetPointer();
    return RkgStatusSuccess;
}

}  // namespace

std::int32_t RkgIntersectSegments(const Point3& p1, const Point3& p2, const Point3& q1, const Point3& q2,
                                  double tolerance, RkgArray<Point3>& out) {
    out.Clear();
    // The negated comparison also rejects a NaN tolerance.
    if (!IsFinitePoint(p1) || !IsFinitePoint(p2) || !IsFinitePoint(q1) || !IsFinitePoint(q2) ||
        !(tolerance >= 0.0)) {
        return RkgStatusBadArgument;
    }
    const Point3 d1 = Vector3Difference(p2, p1);
    const Point3 d2 = Vector3Difference(q2, q1);
    const double a = Vector3Dot(d1, d1);
    const double e = Vector3Dot(d2, d2);
    const double size = 1.0 + std::max(Norm(p1) + Norm(p2), Norm(q1) + Norm(q2));
    // Squared, because a and e are squared lengths. For coordinates near 1000 size is about 2001,
    // so segments shorter than about 2e-9 count as points.
    const double tiny = kRelative * size * kRelative * size;
    if (a <= tiny || e <= tiny) {
        // A point: its distance to the other segment decides.
        const Point3 point = a <= tiny ? p1 : q1;
        const Point3 foot =
            a <= tiny ? RkgProjectPointOnSegment(q1, q2, point) : RkgProjectPointOnSegment(p1, p2, point);
        if (Point3Distance(point, foot) <= tolerance) {
            out.Append(a <= tiny ? p1 : foot);
        }
        return RkgStatusSuccess;
    }
    const Point3 cross = Vector3Cross(d1, d2);
    // The cross product's length is |d1||d2| times the sine of the angle, so this tests the sine
    // alone, whatever the segment lengths.
    if (Norm(cross) <= kRelative * std::sqrt(a * e)) {
        double distance = 0.0;
        RkgDistancePointToLine(p1, d1, q1, distance);
        if (distance <= tolerance) {
            CollinearOverlap(p1, d1, q1, q2, tolerance, out);
        }
        return RkgStatusSuccess;
    }
    // The closest points of the two segments (clamped line parameters).
    const Point3 r = Vector3Difference(p1, q1);
    const double b = Vector3Dot(d1, d2);
    const double c = Vector3Dot(d1, r);
    const double f = Vector3Dot(d2, r);
    // Best s on the first line, then the best t for it. For p from (0,0,0) to (10,0,0) and q from
    // (4,-2,0) to (4,2,0), s is 640/1600 = 0.4 and t is 8/16 = 0.5, giving (4,0,0).
    double s = std::clamp((b * f - c * e) / (a * e - b * b), 0.0, 1.0);
    double t = (b * s + f) / e;
    // Clamping t moves the point on the second segment, so s must be solved again for that end.
    if (t < 0.0) {
        t = 0.0;
        s = std::clamp(-c / a, 0.0, 1.0);
    } else if (t > 1.0) {
        t = 1.0;
        s = std::clamp((b - c) / a, 0.0, 1.0);
    }
    const Point3 onFirst = Along(p1, d1, s);
    if (Point3Distance(onFirst, Along(q1, d2, t)) <= tolerance) {
        out.Append(onFirst);
    }
    return RkgStatusSuccess;
}

std::int32_t RkgFitLine(const RkgArray<Point3>& points, Point3& origin, Point3& direction, double* maxDistance) {
    if (points.size < 2) {
        return RkgStatusBadArgument;
    }
    Point3 centroid;
    for (std::uint32_t i = 0; i < points.size; ++i) {
        if (!IsFinitePoint(points.data[i])) {
            return RkgStatusBadArgument;
        }
        centroid = Vector3Add(centroid, points.data[i]);
    }
    centroid = Vector3Scale(centroid, 1.0 / points.size);
    // Summed products of the offsets from the centroid; the largest eigenvalue belongs to the
    // direction of widest spread.
    double c[3][3] = {};
    for (std::uint32_t i = 0; i < points.size; ++i) {
        const Point3 d = Vector3Difference(points.data[i], centroid);
        const double v[3] = {d.x, d.y, d.z};
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) {
                c[j][k] += v[j] * v[k];
            }
        }
    }
    const double lambda = LargestEigenvalue(c);
    // Coinciding points have no spread and so no direction; NaN is caught here too. The outputs
    // are written only after the last check.
    if (!(lambda > 0.0)) {
        return RkgStatusUndefined;
    }
    // The eigenvector: the widest cross product of two rows of C - lambda I.
    Point3 rows[3];
    for (int j = 0; j < 3; ++j) {
        rows[j] = Point3(c[j][0] - (j == 0 ? lambda : 0.0), c[j][1] - (j == 1 ? lambda : 0.0),
                         c[j][2] - (j == 2 ? lambda : 0.0));
    }
    Point3 best;
    // The rows are perpendicular to the eigenvector, so a cross product of two runs along it, but
    // some pairs may be parallel. For points at x=-1 and x=1, lambda is 2 and only the last pair
    // is non-zero, giving (4,0,0). The sign of the direction does not follow the point order.
    for (const Point3& candidate :
         {Vector3Cross(rows[0], rows[1]), Vector3Cross(rows[0], rows[2]), Vector3Cross(rows[1], rows[2])}) {
        if (Norm(candidate) > Norm(best)) {
            best = candidate;
        }
    }
    // Two equal largest spreads leave C - lambda I of rank 1: no single line.
    if (!(Norm(best) > 1e-9 * lambda * lambda)) {
        return RkgStatusUndefined;
    }
    origin = centroid;
    direction = Vector3Scale(best, 1.0 / Norm(best));
    if (maxDistance != nullptr) {
        double largest = 0.0;
        for (std::uint32_t i = 0; i < points.size; ++i) {
            double distance = 0.0;
            RkgDistancePointToLine(origin, direction, points.data[i], distance);
            largest = std::max(largest, distance);
        }
        *maxDistance = largest;
    }
    return RkgStatusSuccess;
}

std::int32_t RkgCurveFrenetFrame(const RkgCurve& curve, double t, const double* tolerance, std::uint8_t side,
                                 Point3& point, Point3& tangent, Point3& normal, Point3& binormal,
                                 double& curvature) {
    Point3 d[3];
    const std::int32_t status = curve.Evaluate(t, 2, tolerance, 0, d, side);
    if (status != RkgStatusSuccess) {
        return status;
    }
    const double speed = Norm(d[1]);
    // Without a usable first derivative there is no tangent; the outputs stay untouched.
    if (!(speed > kRelative * (1.0 + Norm(d[0])))) {
        return RkgStatusUndefined;
    }
    point = d[0];
    tangent = Vector3Scale(d[1], 1.0 / speed);
    const Point3 cross = Vector3Cross(d[1], d[2]);
    const double bend = Norm(cross);
    // On a straight stretch the call still succeeds, with zero normal and binormal, so callers
    // must not assume unit vectors.
    if (!(bend > kRelative * speed * (speed + Norm(d[2])))) {
        normal = Point3();
        binormal = Point3();
        curvature = 0.0;
        return RkgStatusSuccess;
    }
    binormal = Vector3Scale(cross, 1.0 / bend);
    normal = Vector3Cross(binormal, tangent);
    // For a circle of radius 2 with derivatives (0,2,0) and (-2,0,0), bend is 4, the curvature 4/8
    // = 0.5 and the normal (-1,0,0), towards the centre.
    curvature = bend / (speed * speed * speed);
    return RkgStatusSuccess;
}

// Keeps the first non-zero status, except that kAcceptableStatus is replaced by the next non-zero
// one: 0, 6, 3, 4 merged in turn end as 3.
std::int32_t MergeCheckStatus(std::int32_t previous, std::int32_t status) noexcept {
    if (status == 0) {
        return previous;
    }
    if (previous == 0 || previous == kAcceptableStatus) {
        return status;
    }
    return previous;
}

std::int32_t MakeGeometriesUnique(const RkgArray<RkgCountedPtr<RkgSurface>*>& slots, RkgArray<RkgSurface*>& out) {
    return MakeSlotsUnique(slots, out);
}

std::int32_t MakeGeometriesUnique(const RkgArray<RkgCountedPtr<RkgCurve>*>& slots, RkgArray<RkgCurve*>& out) {
    return MakeSlotsUnique(slots, out);
}

// Every other holder counts as an outsider here: two slots sharing a geometry, passed one after
// the other, end up with separate ones, whereas the list form would let them keep sharing.
std::int32_t MakeGeometryUnique(RkgCountedPtr<RkgSurface>& slot, RkgSurface*& out) {
    return MakeSlotUnique(slot, out);
}

std::int32_t MakeGeometryUnique(RkgCountedPtr<RkgCurve>& slot, RkgCurve*& out) {
    return MakeSlotUnique(slot, out);
}
