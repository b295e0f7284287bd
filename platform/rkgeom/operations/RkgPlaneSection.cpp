// Plane sections of surfaces: closed forms for planes, cylinders and spheres,
// the rulings of sweeps whose direction lies in the plane, OpenCASCADE on a
// B-spline of the surface for the rest. Every curve is cut down to the part
// whose surface parameters lie in the domain.

#include <algorithm>
#include <cmath>

#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgSolverOperations.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/occt/RkgOcctSolvers.h"

namespace {

// Samples of a section curve when it is cut down to the domain, and the
// bisection steps that place each cut.
constexpr int kTrimSamples = 96;
// Sixty halvings shrink a bracket by about 1e18, past what a double can resolve, so neither user
// of this count needs a convergence test.
constexpr int kBisections = 60;
// Samples of a sweep's profile when its crossings are sought.
constexpr int kCrossingSamples = 256;
// Samples per direction of the in-plane test and of each result's deviation.
constexpr int kPlanarSamples = 17;
constexpr int kDeviationSamples = 33;
// Samples of a portion compared with the earlier results.
constexpr int kRepeatSamples = 9;
// Tolerance of the B-spline a surface becomes for the solver, as a share
// of the section tolerance.
constexpr double kConversionShare = 0.1;

// Distance is signed: positive on the side the normal points to. It is a true length only while
// normal is a unit vector, and the closed forms below rely on that when they step along the normal
// by it.
struct SectionPlane {
    Point3 point;
    Point3 normal;

    double Distance(const Point3& p) const { return Vector3Dot(Vector3Difference(p, point), normal); }
};

// What the steps of one section call share. The surface and domain are references, so the settings
// must not outlive the call's arguments. Both tolerances are positive here, as the entry function
// replaces zero and negative ones: tolerance bounds the curves' accuracy, pointTolerance decides
// contact with the plane.
struct SectionSettings {
    const RkgSurface& surface;
    const Box2& domain;
    SectionPlane plane;
    double tolerance;
    double pointTolerance;
};

// The curves of the section before they are cut to the domain, each over
// the range to search.
struct RawCurve {
    RkgCountedPtr<RkgCurve> curve;
    Interval range;
    // False for curves already within the domain (RKGEOM's own solver works
    // on the surface over the domain alone).
    bool cut = true;
};

double Length(const Point3& v) {
    return std::sqrt(Vector3Dot(v, v));
}

Point3 Unit(const Point3& v) {
    Point3 u = v;
    Vector3Normalize(u);
    return u;
}

bool OnBounds(const Box2& box, const Point2& uv) {
    const double su = 1e-12 * (1.0 + std::fabs(box.min.x) + std::fabs(box.max.x));
    const double sv = 1e-12 * (1.0 + std::fabs(box.min.y) + std::fabs(box.max.y));
    return std::fabs(uv.x - box.min.x) <= su || std::fabs(uv.x - box.max.x) <= su || std::fabs(uv.y - box.min.y) <= sv ||
           std::fabs(uv.y - box.max.y) <= sv;
}

// The surface's (u, v) of a point on it, brought into the domain across
// periods where a direction is periodic; false when it stays outside. Loose
// admits parameters a rounding beyond the bounds (the samples); the cuts
// between samples are placed with the exact bounds.
bool InDomain(const SectionSettings& s, const Point3& p, bool loose = true) {
    Point2 uv;
    if (s.surface.ProjectPoint(p, uv, 0) != RkgStatusSuccess) {
        return false;
    }
    Point3 foot;
    // Projection can answer a foot for a point off the surface, so the foot must lie close to p.
    // With the default tolerances 1e-6 and 1e-9 the limit is 1.0001e-5.
    if (s.surface.EvaluatePoint(uv, foot) != RkgStatusSuccess ||
        Point3Distance(foot, p) > 10.0 * s.tolerance + s.pointTolerance) {
        return false;
    }
    // A foot clamped onto the surface's own bounds stands for a point
    // beyond them.
    if (!loose && Point3Distance(foot, p) > 1e-12 * (1.0 + Length(p)) && OnBounds(s.surface.GetDomain(), uv)) {
        return false;
    }
    const double values[2] = {uv.x, uv.y};
    const double lows[2] = {s.domain.min.x, s.domain.min.y};
    const double highs[2] = {s.domain.max.x, s.domain.max.y};
    for (int k = 0; k < 2; ++k) {
        const std::uint8_t direction = k == 0 ? 1 : 0;
        const double slack = loose ? 1e-9 * (1.0 + std::fabs(lows[k]) + std::fabs(highs[k])) : 0.0;
        double value = values[k];
        if (s.surface.IsPeriodic(direction)) {
            const double period = s.surface.GetPeriod(direction);
            if (period > 0.0) {
                // Moves the value by whole periods to the first one not below the low bound: 5
                // with bounds 350 to 370 and period 360 becomes 365. The slack keeps a value just
                // under the bound in place; without it -1e-10 would jump to nearly 360 and fall
                // outside a domain of 0 to 90.
                value += std::ceil((lows[k] - slack - value) / period) * period;
            }
        }
        if (value < lows[k] - slack || value > highs[k] + slack) {
            return false;
        }
    }
    return true;
}

bool CurvePointInDomain(const SectionSettings& s, const RkgCurve& curve, double t, bool loose = true) {
    Point3 p;
    return curve.EvaluatePoint(t, nullptr, 1, p) == RkgStatusSuccess && InDomain(s, p, loose);
}

// The parameter between inside (at a) and outside (at b) where the curve
// leaves the domain.
double Cut(const SectionSettings& s, const RkgCurve& curve, double inside, double outside) {
    // Either argument may be the larger, so one loop serves entries and exits. Each step keeps
    // inside on a parameter that passed the exact test, or on the starting sample, and returning
    // it rather than the middle ends the portion on the domain's side.
    for (int k = 0; k < kBisections; ++k) {
        const double mid = (inside + outside) / 2.0;
        (CurvePointInDomain(s, curve, mid, false) ? inside : outside) = mid;
    }
    return inside;
}

std::uint8_t ClosedFlag(const RkgCurve& curve) {
    return curve.IsClosed(nullptr) ? RkgSectionClosed : RkgSectionOpen;
}

void AppendResult(RkgArray<RkgCountedPtr<RkgGeometry>>& results, RkgArray<std::uint8_t>& flags,
                  const RkgCountedPtr<RkgCurve>& curve) {
    // Results and flags grow together, so flags.data[k] describes results.data[k]; any other place
    // that adds a result must do the same.
    results.Append(RkgCountedPtr<RkgGeometry>(curve.GetPointer()));
    flags.Append(ClosedFlag(*curve));
}

// Whether an earlier result already runs along the portion (two boundaries of
// a periodic surface's B-spline that meet on the seam, say).
bool Repeats(const SectionSettings& s, const RkgCurve& portion, const RkgArray<RkgCountedPtr<RkgGeometry>>& results) {
    // The test runs one way: the portion's samples must lie on the earlier curve, so a portion
    // reaching beyond an earlier, shorter one is kept.
    const Interval range = portion.GetInterval();
    for (std::uint32_t k = 0; k < results.size; ++k) {
        const RkgGeometry* earlier = results.data[k].GetPointer();
        if (!earlier->IsOfType(RkgTypeCurve)) {
            continue;
        }
        const RkgCurve& other = static_cast<const RkgCurve&>(*earlier);
        bool along = true;
        for (int i = 0; i < kRepeatSamples && along; ++i) {
            Point3 p;
            RkgArray<CurveProjectionResult> feet;
            // Multiplying by i before dividing keeps the arithmetic in double; i / 8 on its own
            // would be 0 for all but the last sample. The nine samples include both ends.
            along = portion.EvaluatePoint(range.min + (range.max - range.min) * i / (kRepeatSamples - 1), nullptr, 1,
                                        p) == RkgStatusSuccess &&
                    other.ProjectPoint(other.GetInterval(), p, 0, nullptr, nullptr, 0, feet) == RkgStatusSuccess &&
                    feet.size != 0 && feet.data[0].distance <= 10.0 * s.tolerance + s.pointTolerance;
        }
        if (along) {
            return true;
        }
    }
    return false;
}

// The portions of the curve over the range whose points lie in the domain; a
// periodic curve whose first and last portions meet across its seam keeps them
// as one.
std::int32_t AppendTrimmed(const SectionSettings& s, const RawCurve& raw, RkgArray<RkgCountedPtr<RkgGeometry>>& results,
                           RkgArray<std::uint8_t>& flags) {
    const RkgCurve& curve = *raw.curve;
    if (!raw.cut) {
        if (!Repeats(s, curve, results)) {
            AppendResult(results, flags, raw.curve);
        }
        return RkgStatusSuccess;
    }
    const double lo = raw.range.min;
    const double hi = raw.range.max;
    // A full circle of 360 is tested every 3.75 degrees; the cuts between samples then find the
    // ends of each run.
    const double step = (hi - lo) / kTrimSamples;
    RkgArray<Interval> runs;
    bool inside = false;
    double start = lo;
    for (int k = 0; k <= kTrimSamples; ++k) {
        const double t = k == kTrimSamples ? hi : lo + step * k;
        const bool now = CurvePointInDomain(s, curve, t);
        if (now && !inside) {
            // Entering the domain: t is the inside end and the sample before it the outside one.
            // The first sample has none before it, so the run starts at lo.
            start = k == 0 ? lo : Cut(s, curve, t, t - step);
        } else if (!now && inside) {
            runs.Append(Interval(start, Cut(s, curve, t - step, t)));
        }
        inside = now;
    }
    if (inside) {
        runs.Append(Interval(start, hi));
    }
    const bool periodic = curve.IsPeriodic() && hi - lo >= curve.GetPeriod() * (1.0 - 1e-12);
    if (periodic && runs.size > 1 && runs.data[0].min == lo && runs.data[runs.size - 1].max == hi) {
        // Runs 0 to 40 and 300 to 360 on a period of 360 become one run 300 to 400, stored in the
        // first slot while the last is dropped. A lone run over the whole period needs no joining.
        runs.data[0] = Interval(runs.data[runs.size - 1].min, runs.data[0].max + curve.GetPeriod());
        runs.size -= 1;
    }
    for (std::uint32_t k = 0; k < runs.size; ++k) {
        const Interval run = runs.data[k];
        // Written as a negated comparison so that NaN bounds are skipped along with runs too short
        // to make a curve.
        if (!(run.max - run.min > 1e-12 * (1.0 + std::fabs(run.min) + std::fabs(run.max)))) {
            continue;
        }
        RkgCountedPtr<RkgCurve> portion;
        std::int32_t status = curve.Clone(portion);
        if (status == RkgStatusSuccess) {
            status = portion->SetInterval(run);
        }
        if (status != RkgStatusSuccess) {
            return status;
        }
        if (!Repeats(s, *portion, results)) {
            AppendResult(results, flags, portion);
        }
    }
    return RkgStatusSuccess;
}

// The range of the line p + t d inside the box, empty when it misses.
Interval LineRangeInBox(const Point3& p, const Point3& d, const Box3& box) {
    // Intersects the parameter ranges in which the line is between each pair of box faces; what
    // remains of all three is the part inside.
    double lo = -1e300;
    double hi = 1e300;
    const double origin[3] = {p.x, p.y, p.z};
    const double direction[3] = {d.x, d.y, d.z};
    const double mins[3] = {box.min.x, box.min.y, box.min.z};
    const double maxs[3] = {box.max.x, box.max.y, box.max.z};
    for (int k = 0; k < 3; ++k) {
        // Parallel to these two faces: no division is possible, so the line either lies between
        // them throughout or misses the box.
        if (std::fabs(direction[k]) < 1e-300) {
            if (origin[k] < mins[k] || origin[k] > maxs[k]) {
                return Interval();
            }
            continue;
        }
        double a = (mins[k] - origin[k]) / direction[k];
        double b = (maxs[k] - origin[k]) / direction[k];
        // A negative direction meets the higher face first: faces 2 and 4 from origin 0 with
        // direction -1 give -2 and -4, swapped to the range -4 to -2.
        if (a > b) {
            std::swap(a, b);
        }
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    }
    return lo <= hi ? Interval(lo, hi) : Interval();
}

// A line through the point along the unit direction, over the part that
// can meet the surface's box.
std::int32_t AppendLine(const Point3& point, const Point3& direction, const Box3& box, RkgArray<RawCurve>& raw) {
    const Interval range = LineRangeInBox(point, direction, box);
    if (!(range.min < range.max)) {
        return RkgStatusSuccess;
    }
    RawCurve line;
    const std::int32_t status = MakeLine(point, direction, line.curve);
    if (status != RkgStatusSuccess) {
        return status;
    }
    line.range = range;
    raw.Append(line);
    return RkgStatusSuccess;
}

std::int32_t AppendCircle(const Point3& centre, const Point3& xAxis, const Point3& normal, double radius,
                          RkgArray<RawCurve>& raw) {
    RkgAxis2Placement placement;
    if (placement.Initialize(centre, xAxis, Vector3Cross(normal, xAxis), 0) != 0) {
        return RkgStatusUndefined;
    }
    RawCurve circle;
    const std::int32_t status = MakeCircle(placement, radius, circle.curve);
    if (status != RkgStatusSuccess) {
        return status;
    }
    circle.range = Interval(0.0, 360.0);
    raw.Append(circle);
    return RkgStatusSuccess;
}

// A unit vector perpendicular to n.
Point3 AnyPerpendicular(const Point3& n) {
    // The seed must not be near parallel to n or the cross product loses its direction. For n =
    // (1,0,0) the y axis is taken and the result is (0,0,1); for a unit n with |n.x| below 0.9 the
    // product's length stays above 0.43.
    const Point3 seed = std::fabs(n.x) < 0.9 ? Point3(1.0, 0.0, 0.0) : Point3(0.0, 1.0, 0.0);
    return Unit(Vector3Cross(n, seed));
}

// The world frame of an analytic kind and its length factor.
struct WorldFrame {
    Point3 origin;
    Point3 zAxis = Point3(0.0, 0.0, 1.0);
    Point3 xAxis = Point3(1.0, 0.0, 0.0);
    double factor = 1.0;
};

// False when the kind's transformation is not a similarity.
bool SimilarFrame(const RkgSurface& surface, WorldFrame& out) {
    out = WorldFrame();
    const RkgParamSurface* parametric = dynamic_cast<const RkgParamSurface*>(&surface);
    if (parametric == nullptr) {
        return false;
    }
    const RkgTransformation* transformation = parametric->GetTransformationData();
    if (transformation == nullptr) {
        return true;
    }
    if (!transformation->IsSimilarity()) {
        return false;
    }
    out.origin = transformation->TransformPoint(Point3());
    const Point3 z = transformation->TransformVector(Point3(0.0, 0.0, 1.0));
    // A similarity scales all lengths alike, so one axis tells the factor: scaling by 2 turns z
    // into (0,0,2), factor 2, and a radius of 5 into 10 in the callers.
    out.factor = Length(z);
    out.zAxis = Vector3Divide(z, out.factor);
    out.xAxis = Unit(transformation->TransformVector(Point3(1.0, 0.0, 0.0)));
    return true;
}

std::int32_t PlaneWithPlane(const SectionSettings& s, const Box3& box, RkgArray<RawCurve>& raw) {
    WorldFrame frame;
    // The answer can be ignored because HasClosedForm has already accepted this frame; the
    // cylinder and sphere forms count on the same.
    SimilarFrame(s.surface, frame);
    const Point3& origin = frame.origin;
    const Point3& z = frame.zAxis;
    const Point3 direction = Vector3Cross(z, s.plane.normal);
    const double sine = Length(direction);
    // Parallel planes have no line in common; a surface within the section plane has been answered
    // by LiesInPlane before this is reached.
    if (sine < 1e-12) {
        return RkgStatusSuccess;
    }
    // The point of both planes nearest the surface's origin.
    const Point3 d = Vector3Divide(direction, sine);
    const Point3 across = Unit(Vector3Cross(d, z));
    // across lies in the surface's plane at right angles to the line, and a unit step along it
    // changes the distance by its dot product with the normal. For surface z = 0 and section x =
    // 3, d is (0,1,0), across (1,0,0), along 3 and the point (3,0,0).
    const double along = -s.plane.Distance(origin) / Vector3Dot(across, s.plane.normal);
    return AppendLine(Vector3Add(origin, Vector3Scale(across, along)), d, box, raw);
}

std::int32_t PlaneWithCylinder(const SectionSettings& s, double radius, const Box3& box, RkgArray<RawCurve>& raw) {
    WorldFrame frame;
    SimilarFrame(s.surface, frame);
    const Point3& origin = frame.origin;
    const Point3& axis = frame.zAxis;
    const double r = radius * frame.factor;
    const double c = Vector3Dot(axis, s.plane.normal);
    // c is the cosine between axis and normal; zero means the plane runs along the axis, and the
    // division by c further down must not be reached.
    if (std::fabs(c) < 1e-12) {
        // Lines along the axis.
        const double d = s.plane.Distance(origin);
        const Point3 foot = Vector3Difference(origin, Vector3Scale(s.plane.normal, d));
        const Point3 side = Unit(Vector3Cross(axis, s.plane.normal));
        // Tangency within the point tolerance gives one line, not two nearly equal ones or none.
        // Testing this before the miss accepts a plane slightly outside the radius.
        if (std::fabs(std::fabs(d) - r) <= s.pointTolerance) {
            return AppendLine(foot, axis, box, raw);
        }
        if (std::fabs(d) > r) {
            return RkgStatusSuccess;
        }
        const double w = std::sqrt(r * r - d * d);
        std::int32_t status = AppendLine(Vector3Add(foot, Vector3Scale(side, w)), axis, box, raw);
        if (status == RkgStatusSuccess) {
            status = AppendLine(Vector3Difference(foot, Vector3Scale(side, w)), axis, box, raw);
        }
        return status;
    }
    const Point3 centre = Vector3Add(origin, Vector3Scale(axis, -s.plane.Distance(origin) / c));
    // At right angles to the axis the section is a circle. It is split off because the cross
    // product of axis and normal, which orients the ellipse, vanishes here.
    if (std::fabs(std::fabs(c) - 1.0) < 1e-12) {
        return AppendCircle(centre, frame.xAxis, axis, r, raw);
    }
    // An ellipse: the minor radius r across the axis's shadow, the major
    // r / |c| along it.
    const Point3 minor = Unit(Vector3Cross(axis, s.plane.normal));
    const Point3 major = Vector3Cross(s.plane.normal, minor);
    RkgAxis2Placement placement;
    if (placement.Initialize(centre, major, minor, 0) != 0) {
        return RkgStatusUndefined;
    }
    RawCurve ellipse;
    // With c = 0.5 and r = 2 the half axes are 4 and 2.
    const std::int32_t status = MakeEllipse(placement, r / std::fabs(c), r, ellipse.curve);
    if (status != RkgStatusSuccess) {
        return status;
    }
    ellipse.range = Interval(0.0, 360.0);
    raw.Append(ellipse);
    return RkgStatusSuccess;
}

std::int32_t PlaneWithSphere(const SectionSettings& s, double radius, RkgArray<RawCurve>& raw,
                             RkgArray<Point3>& touches) {
    WorldFrame frame;
    SimilarFrame(s.surface, frame);
    const Point3& centre = frame.origin;
    const double r = radius * frame.factor;
    const double d = s.plane.Distance(centre);
    const Point3 foot = Vector3Difference(centre, Vector3Scale(s.plane.normal, d));
    // Touching is decided before missing, so a plane up to the tolerance beyond the radius still
    // gives its foot as a touch point, and the miss test keeps the root below from seeing a
    // negative value.
    if (std::fabs(std::fabs(d) - r) <= s.pointTolerance) {
        touches.Append(foot);
        return RkgStatusSuccess;
    }
    if (std::fabs(d) > r) {
        return RkgStatusSuccess;
    }
    return AppendCircle(foot, AnyPerpendicular(s.plane.normal), s.plane.normal, std::sqrt(r * r - d * d), raw);
}

// Whether the surface's closed form applies: planes, cylinders and spheres
// placed by similarities.
bool HasClosedForm(const RkgSurface& surface) {
    const std::uint32_t type = surface.GetType();
    if (type != RkgTypePlane && type != RkgTypeCylinder && type != RkgTypeSphere) {
        return false;
    }
    WorldFrame frame;
    return SimilarFrame(surface, frame);
}

std::int32_t ClosedFormSection(const SectionSettings& s, const Box3& box, RkgArray<RawCurve>& raw,
                               RkgArray<Point3>& touches) {
    // The default branch stands for the sphere: it relies on HasClosedForm admitting just these
    // three types, so a type added there needs its own case here.
    switch (s.surface.GetType()) {
    case RkgTypePlane:
        return PlaneWithPlane(s, box, raw);
    case RkgTypeCylinder:
        return PlaneWithCylinder(s, static_cast<const RkgCylinder&>(s.surface).GetRadius(), box, raw);
    default:
        return PlaneWithSphere(s, static_cast<const RkgSphere&>(s.surface).GetRadius(), raw, touches);
    }
}

// Parameters where the curve crosses the plane: the lent solver's answers,
// else sign changes of the signed distance refined by bisection.
std::int32_t FindCrossings(const SectionSettings& s, const RkgSurface& planeSurface, const RkgCurve& curve,
                           const Interval& range, RkgCurveSurfaceCallback solver, RkgArray<double>& out) {
    out.Clear();
    if (solver != nullptr) {
        RkgArray<CurveSurfaceIntersection> found;
        const std::int32_t status = solver(planeSurface, curve, range, &s.tolerance, found);
        if (status != RkgStatusSuccess) {
            return RkgStatusSolverFailure;
        }
        for (std::uint32_t k = 0; k < found.size; ++k) {
            out.Append(found.data[k].value);
        }
        return RkgStatusSuccess;
    }
    const auto distance = [&](double t, double& value) {
        Point3 p;
        const std::int32_t status = curve.EvaluatePoint(t, nullptr, 1, p);
        value = s.plane.Distance(p);
        return status;
    };
    const double step = (range.max - range.min) / kCrossingSamples;
    double previous = 0.0;
    std::int32_t status = distance(range.min, previous);
    for (int k = 1; k <= kCrossingSamples && status == RkgStatusSuccess; ++k) {
        double lo = range.min + step * (k - 1);
        double hi = k == kCrossingSamples ? range.max : range.min + step * k;
        double value = 0.0;
        status = distance(hi, value);
        if (status != RkgStatusSuccess) {
            break;
        }
        // Later samples are recorded as the hi of their step, so the very first one needs its own
        // test to be found once.
        if (k == 1 && std::fabs(previous) <= s.pointTolerance) {
            out.Append(lo);
        }
        // A sample on the plane is itself the crossing. The sign test in the other branch leaves
        // out steps starting on the plane, so the same crossing is not recorded twice.
        if (std::fabs(value) <= s.pointTolerance) {
            out.Append(hi);
        } else if ((previous < 0.0) != (value < 0.0) && std::fabs(previous) > s.pointTolerance) {
            // For a distance of t - 10.5 and samples at 10 and 11 the values -0.5 and 0.5 bracket
            // the crossing, and the halving closes in on 10.5.
            double flo = previous;
            for (int b = 0; b < kBisections && status == RkgStatusSuccess; ++b) {
                const double mid = (lo + hi) / 2.0;
                double fm = 0.0;
                status = distance(mid, fm);
                ((fm < 0.0) == (flo < 0.0) ? lo : hi) = mid;
                if ((fm < 0.0) == (flo < 0.0)) {
                    flo = fm;
                }
            }
            out.Append((lo + hi) / 2.0);
        }
        previous = value;
    }
    return status;
}

// A sweep whose direction lies in the plane: its rulings through the
// profile's crossings. Answers 9006 for other surfaces.
std::int32_t SweepRulings(const SectionSettings& s, const RkgSurface& planeSurface, const Box3& box,
                          RkgCurveSurfaceCallback solver, RkgArray<RawCurve>& raw) {
    if (s.surface.GetType() != RkgTypeSurfOfExtrusion) {
        return RkgStatusNotOffered;
    }
    Point3 grid[4];
    std::int32_t status = s.surface.Evaluate(s.domain.min, 1, nullptr, 1, grid);
    if (status != RkgStatusSuccess) {
        return status;
    }
    const Point3 sweep = Unit(grid[1]);
    // A sweep that leaves the plane would cross it in a point per ruling, not in whole rulings, so
    // such a surface is passed on to a general solver. The zero test also turns away a vanishing
    // sweep vector, which has no direction.
    if (Length(grid[1]) == 0.0 || std::fabs(Vector3Dot(sweep, s.plane.normal)) > 1e-12) {
        return RkgStatusNotOffered;
    }
    RkgCountedPtr<RkgCurve> profile;
    // The profile is the curve along u at the domain's lowest v; each ruling passes through one of
    // its points, so a crossing of the profile stands for a whole line.
    status = s.surface.CreateIsoCurve(&s.domain.min.y, nullptr, 0, profile);
    if (status != RkgStatusSuccess) {
        return status;
    }
    RkgArray<double> crossings;
    status = FindCrossings(s, planeSurface, *profile, Interval(s.domain.min.x, s.domain.max.x), solver, crossings);
    for (std::uint32_t k = 0; k < crossings.size && status == RkgStatusSuccess; ++k) {
        Point3 p;
        status = profile->EvaluatePoint(crossings.data[k], nullptr, 1, p);
        if (status == RkgStatusSuccess) {
            status = AppendLine(p, sweep, box, raw);
        }
    }
    return status;
}

// RKGEOM's own solver: OpenCASCADE on the surface's B-spline over the domain.
std::int32_t SolverSection(const SectionSettings& s, RkgArray<RawCurve>& raw, RkgArray<Point3>& touches) {
    RkgApproximationParameters parameters;
    parameters.keepParameters = 1;
    // A tenth of the tolerance goes to the conversion, 1e-7 of the default 1e-6, leaving the rest
    // to the intersection itself.
    parameters.tolerance = s.tolerance * kConversionShare;
    RkgCountedPtr<RkgSurface> bspline;
    std::int32_t status = s.surface.ConvertToBSpline(&s.domain, parameters, nullptr, bspline);
    if (status != RkgStatusSuccess) {
        return status;
    }
    RkgArray<RkgCountedPtr<RkgCurve>> curves;
    status = palvex::detail::OcctPlaneSection(*bspline, s.plane.point, s.plane.normal, s.tolerance, curves, touches);
    for (std::uint32_t k = 0; k < curves.size && status == RkgStatusSuccess; ++k) {
        RawCurve portion;
        portion.curve = curves.data[k];
        portion.range = portion.curve->GetInterval();
        portion.cut = false;
        raw.Append(portion);
    }
    return status;
}

// Whether the whole surface over the domain lies in the plane.
bool LiesInPlane(const SectionSettings& s) {
    // Tests 17 x 17 = 289 points including the domain's edges; the first one off the plane, or one
    // that cannot be evaluated, ends the test.
    for (int i = 0; i < kPlanarSamples; ++i) {
        for (int j = 0; j < kPlanarSamples; ++j) {
            const double f = static_cast<double>(i) / (kPlanarSamples - 1);
            const double g = static_cast<double>(j) / (kPlanarSamples - 1);
            Point3 p;
            if (s.surface.EvaluatePoint(Box2PointAt(s.domain, f, g), p) != RkgStatusSuccess ||
                std::fabs(s.plane.Distance(p)) > s.pointTolerance) {
                return false;
            }
        }
    }
    return true;
}

// The largest sampled distance of a result curve from the plane and the
// surface.
double Deviation(const SectionSettings& s, const RkgCurve& curve) {
    const Interval range = curve.GetInterval();
    double worst = 0.0;
    for (int k = 0; k < kDeviationSamples; ++k) {
        const double t = range.min + (range.max - range.min) * k / (kDeviationSamples - 1);
        Point3 p;
        Point2 uv;
        Point3 foot;
        if (curve.EvaluatePoint(t, nullptr, 1, p) != RkgStatusSuccess ||
            s.surface.ProjectPoint(p, uv, 0) != RkgStatusSuccess || s.surface.EvaluatePoint(uv, foot) != RkgStatusSuccess) {
            // A curve that cannot be measured answers infinity rather than a small number that
            // would look like a good fit.
            return HUGE_VAL;
        }
        worst = std::max({worst, std::fabs(s.plane.Distance(p)), Point3Distance(p, foot)});
    }
    return worst;
}

// The results as B-splines (closed forms converted exactly).
std::int32_t ConvertResults(RkgArray<RkgCountedPtr<RkgGeometry>>& results, double tolerance) {
    RkgApproximationParameters parameters;
    parameters.tolerance = tolerance;
    for (std::uint32_t k = 0; k < results.size; ++k) {
        RkgGeometry* result = results.data[k].GetPointer();
        if (!result->IsOfType(RkgTypeCurve) || result->GetType() == RkgTypeBSplineCurve) {
            continue;
        }
        const RkgCurve& curve = static_cast<const RkgCurve&>(*result);
        RkgCountedPtr<RkgCurve> converted;
        const std::int32_t status = curve.ConvertToBSpline(nullptr, parameters, nullptr, converted);
        if (status != RkgStatusSuccess) {
            return status;
        }
        // Replaced in the same slot, so the flags still match by index. curve refers to the old
        // object and must not be read after this.
        results.data[k] = RkgCountedPtr<RkgGeometry>(converted.GetPointer());
    }
    return RkgStatusSuccess;
}

bool FinitePoint(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

std::int32_t SurfaceSolverSection(const SectionSettings& s, const RkgSurface& planeSurface,
                                  RkgSurfaceSurfaceCallback solver, std::uint8_t exactCurves,
                                  std::uint8_t keepTouchPoints, RkgArray<RawCurve>& raw) {
    RkgArray<RkgCountedPtr<RkgCurve>> curves;
    if (solver(s.surface, s.domain, planeSurface, planeSurface.GetDomain(), exactCurves, keepTouchPoints,
               s.tolerance, s.pointTolerance, curves, nullptr) != RkgStatusSuccess) {
        return RkgStatusSolverFailure;
    }
    for (std::uint32_t k = 0; k < curves.size; ++k) {
        if (!curves.data[k]) {
            continue;
        }
        RawCurve portion;
        portion.curve = curves.data[k];
        portion.range = portion.curve->GetInterval();
        raw.Append(portion);
    }
    return RkgStatusSuccess;
}

std::int32_t Section(const SectionSettings& s, const RkgSurface& planeSurface, std::uint8_t exactCurves,
                     std::uint8_t keepTouchPoints, RkgCurveSurfaceCallback curveSolver,
                     RkgSurfaceSurfaceCallback surfaceSolver, RkgArray<RkgCountedPtr<RkgGeometry>>& results,
                     RkgArray<Point3>& points, RkgArray<std::uint8_t>& flags) {
    // Cheap answers come first: a box wholly on one side of the plane gives nothing, a surface
    // within the plane gives itself. Otherwise one source supplies raw curves, be it the closed
    // form, the rulings of a sweep, the lent solver or RKGEOM's own, and these are trimmed, freed
    // of repeats and, unless exact curves are asked for, turned into B-splines.
    Box3 box;
    std::int32_t status = s.surface.ComputeBoundingBox(s.domain, box);
    if (status == RkgStatusSuccess) {
        const double reach = s.tolerance + s.pointTolerance;
        // Widened so that a plane touching the surface within the tolerances is not dismissed by
        // the corner test, and lines near the box's faces are not lost.
        box = Box3(Vector3Difference(box.min, Point3(reach, reach, reach)), Vector3Add(box.max, Point3(reach, reach, reach)));
        Point3 corners[8];
        Box3Corners(box, corners);
        double lo = HUGE_VAL;
        double hi = -HUGE_VAL;
        for (const Point3& corner : corners) {
            lo = std::min(lo, s.plane.Distance(corner));
            hi = std::max(hi, s.plane.Distance(corner));
        }
        // The signed distance is linear, so its extremes over the box lie at corners: if all have
        // one sign the plane misses.
        if (lo > 0.0 || hi < 0.0) {
            return RkgStatusSuccess;
        }
    } else {
        // Without a box there is no early exit and the lines are bounded by these values instead.
        // status still holds the failure, but each path below assigns it anew.
        box = Box3(Point3(-1e300, -1e300, -1e300), Point3(1e300, 1e300, 1e300));
    }
    // Must precede the closed forms, as PlaneWithPlane answers parallel planes with no curve.
    if (LiesInPlane(s)) {
        RkgCountedPtr<RkgSurface> copy;
        status = s.surface.Clone(copy);
        if (status == RkgStatusSuccess) {
            status = copy->SetDomain(s.domain);
        }
        if (status == RkgStatusSuccess) {
            results.Append(RkgCountedPtr<RkgGeometry>(copy.GetPointer()));
            flags.Append(RkgSectionInPlane);
        }
        return status;
    }
    RkgArray<RawCurve> raw;
    RkgArray<Point3> touches;
    if (HasClosedForm(s.surface)) {
        status = ClosedFormSection(s, box, raw, touches);
    } else {
        status = SweepRulings(s, planeSurface, box, curveSolver, raw);
        // Only RkgStatusNotOffered moves on to a general solver; a sweep that failed keeps its
        // error.
        if (status == RkgStatusNotOffered) {
            status = surfaceSolver != nullptr
                         ? SurfaceSolverSection(s, planeSurface, surfaceSolver, exactCurves, keepTouchPoints, raw)
                         : SolverSection(s, raw, touches);
        }
    }
    for (std::uint32_t k = 0; k < raw.size && status == RkgStatusSuccess; ++k) {
        status = AppendTrimmed(s, raw.data[k], results, flags);
    }
    for (std::uint32_t k = 0; k < touches.size && status == RkgStatusSuccess; ++k) {
        // A sphere can touch the plane outside the part the domain covers, so touch points need
        // the same test as curves.
        if (keepTouchPoints != 0 && InDomain(s, touches.data[k])) {
            points.Append(touches.data[k]);
        }
    }
    // Conversion comes last, so that trimming and the search for repeats work on the curves as
    // they were found.
    if (status == RkgStatusSuccess && exactCurves == 0) {
        status = ConvertResults(results, s.tolerance);
    }
    return status;
}

}  // namespace

std::int32_t IntersectSurfaceWithPlane(const RkgSurface& surface, const Box2& domain, const RkgSurface& plane,
                                       std::uint8_t exactCurves, std::uint8_t keepTouchPoints,
                                       RkgCurveSurfaceCallback curveSolver, RkgSurfaceSurfaceCallback surfaceSolver,
                                       double tolerance, double pointTolerance,
                                       RkgArray<RkgCountedPtr<RkgGeometry>>& results, RkgArray<Point3>& points,
                                       RkgArray<std::uint8_t>& flags, RkgArray<double>* values) {
    // Emptied before the checks, so a refused call also leaves nothing old behind.
    results.Clear();
    points.Clear();
    flags.Clear();
    if (values != nullptr) {
        values->Clear();
    }
    // A Point3 serves merely to test three of the four domain bounds at once. Zero or negative
    // tolerances pass and get defaults below; NaN and infinity do not.
    if (plane.GetType() != RkgTypePlane || !std::isfinite(tolerance) || !std::isfinite(pointTolerance) ||
        !FinitePoint(Point3(domain.min.x, domain.min.y, domain.max.x)) || !std::isfinite(domain.max.y)) {
        return RkgStatusBadArgument;
    }
    if (!(domain.min.x < domain.max.x) || !(domain.min.y < domain.max.y)) {
        return RkgStatusEmptyInterval;
    }
    SectionPlane sectionPlane;
    // A plane's normal is the same everywhere, so the point and normal at (0, 0) describe it
    // whole, whatever its domain.
    std::int32_t status = plane.EvaluatePoint(Point2(0.0, 0.0), sectionPlane.point);
    if (status == RkgStatusSuccess) {
        status = plane.EvaluateNormal(Point2(0.0, 0.0), nullptr, 1, sectionPlane.normal);
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    const SectionSettings settings{surface, domain, sectionPlane, tolerance > 0.0 ? tolerance : 1e-6,
                                   pointTolerance > 0.0 ? pointTolerance : 1e-9};
    status = Section(settings, plane, exactCurves, keepTouchPoints, curveSolver, surfaceSolver, results, points,
                     flags);
    // Measured after any conversion to B-splines, so the values describe the curves handed out.
    // There is one value per result; a surface in the plane gets 0.
    if (status == RkgStatusSuccess && values != nullptr) {
        for (std::uint32_t k = 0; k < results.size; ++k) {
            const RkgGeometry* result = results.data[k].GetPointer();
            values->Append(result->IsOfType(RkgTypeCurve) ? Deviation(settings, static_cast<const RkgCurve&>(*result))
                                                          : 0.0);
        }
    }
    // A failure may come after some curves were appended; clearing means callers never get a
    // partial section.
    if (status != RkgStatusSuccess) {
        results.Clear();
        points.Clear();
        flags.Clear();
        if (values != nullptr) {
            values->Clear();
        }
    }
    return status;
}
