/*
 * Replaces a B-spline surface by a plane, cylinder, cone, sphere or torus when one lies within the
 * tolerance of its sampled points. A least-squares plane and the circles found on three iso-curves
 * per direction suggest candidates, which may be wrong. A grid of surface points then decides:
 * candidates are tried from the simplest kind on, and the first that fits at each point and can be
 * made is the result. Finding no match is not an error and leaves the output as it was.
 */
#include "rkgeom/operations/RkgSurfaceRecognition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgCurveRecognition.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

// Candidates keep a cone's angle in radians, while MakeCone is given degrees.
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
constexpr int kGridSide = 9;

double Norm(const Point3& v) { return std::sqrt(Vector3Dot(v, v)); }

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// A non-finite point counts as a failed evaluation, so no NaN reaches the fits.
bool At(const RkgSurface& surface, double u, double v, Point3& out) {
    return surface.Evaluate(Point2(u, v), 0, nullptr, 0, &out) == 0 && Finite(out);
}

// The part of v across the unit axis z.
Point3 Across(const Point3& v, const Point3& z) { return Vector3Difference(v, Vector3Scale(z, Vector3Dot(v, z))); }

// The knots of direction 1 (u) or 0 (v), in the caller's parameters (a
// net's mapping maps its knots); none for a swapped net. They only set the
// sampling density.
RkgArray<double> CallerKnots(const RkgBSplineSurface& surface, std::uint8_t direction) {
    RkgArray<double> knots;
    if (!surface.IsUVSwapped()) {
        RkgArray<std::uint32_t> multiplicities;
        surface.GetKnots(direction, knots, multiplicities);
    }
    return knots;
}

// 9 x 9 points over the domain and 9 along each interior knot line.
bool CheckGrid(const RkgBSplineSurface& surface, const Box2& domain, std::vector<Point3>& out) {
    const auto uniform = [](double lo, double hi) {
        std::vector<double> values;
        for (int i = 0; i < kGridSide; ++i) {
            values.push_back(lo + (hi - lo) * i / (kGridSide - 1));
        }
        return values;
    };
    const auto interiorKnots = [&surface](std::uint8_t direction, double lo, double hi) {
        const RkgArray<double> knots = CallerKnots(surface, direction);
        std::vector<double> values;
        for (std::uint32_t i = 0; i < knots.size; ++i) {
            // The bounds are excluded because the uniform values already include them.
            if (knots.data[i] > lo && knots.data[i] < hi) {
                values.push_back(knots.data[i]);
            }
        }
        return values;
    };
    const std::vector<double> us = uniform(domain.min.x, domain.max.x);
    const std::vector<double> vs = uniform(domain.min.y, domain.max.y);
    const std::vector<double> uKnots = interiorKnots(1, domain.min.x, domain.max.x);
    const std::vector<double> vKnots = interiorKnots(0, domain.min.y, domain.max.y);
    const auto add = [&](const std::vector<double>& a, const std::vector<double>& b) {
        for (double u : a) {
            for (double v : b) {
                Point3 p;
                // One point that cannot be evaluated fails the whole grid, and the conversion is
                // then given up.
                if (!At(surface, u, v, p)) {
                    return false;
                }
                out.push_back(p);
            }
        }
        return true;
    };
    // The shape can change at a knot line, so those lines are checked beside the uniform points.
    // Two interior u knots and one v knot give 81 + 18 + 9 = 108 points.
    return add(us, vs) && add(uKnots, vs) && add(us, vKnots);
}

// A frame on origin with unit Z, X towards the point (any direction across Z
// when the point lies on the axis).
bool FrameTowards(const Point3& origin, const Point3& z, const Point3& towards, RkgAxis2Placement& out) {
    Point3 x = Across(Vector3Difference(towards, origin), z);
    // At a sphere's pole, for example, the corner lies on the axis and its direction across Z is
    // mere rounding. The bound grows with the point's distance from the origin.
    if (!(Norm(x) > 1e-12 * (1.0 + Norm(Vector3Difference(towards, origin))))) {
        return out.InitializeFromAxis(origin, z) == 0;
    }
    return out.Initialize(origin, x, z, 1) == 0;
}

// The eigenvector of the smallest eigenvalue of a symmetric 3 x 3 matrix,
// by Jacobi rotations.
Point3 SmallestEigenvector(std::array<std::array<double, 3>, 3> a) {
    // Gathers the rotations; once a is diagonal, column i of v is the eigenvector that belongs to
    // a[i][i].
    std::array<std::array<double, 3>, 3> v = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
        // Ends the sweeps when the off-diagonal part is practically gone. The limit of 50 bounds
        // the loop should this never be reached.
        if (!(off > 1e-300)) {
            break;
        }
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                if (a[p][q] == 0.0) {
                    continue;
                }
                // Picks the rotation that makes a[p][q] zero. t is its tangent, the smaller of two
                // possible ones, so the angle never exceeds 45 degrees. Equal diagonal entries
                // give theta = 0, t = 1 and c = s = 0.7071.
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                // The columns are turned first and the rows after, from the updated values; both
                // are needed to keep the matrix symmetric and its eigenvalues unchanged.
                for (int k = 0; k < 3; ++k) {
                    const double akp = a[k][p];
                    const double akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k) {
                    const double apk = a[p][k];
                    const double aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 3; ++k) {
                    const double vkp = v[k][p];
                    const double vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    int smallest = 0;
    for (int i = 1; i < 3; ++i) {
        if (a[i][i] < a[smallest][smallest]) {
            smallest = i;
        }
    }
    return Point3(v[0][smallest], v[1][smallest], v[2][smallest]);
}

struct Circle {
    Point3 centre;
    Point3 normal;
    double radius = 0.0;
};

// The iso-curve at the value (direction 1: constant u) as the curve
// conversion recognises it, when that is a circle (arc or full).
std::optional<Circle> IsoCircle(const RkgBSplineSurface& surface, const Box2& domain, double value,
                                std::uint8_t direction, double tolerance) {
    const bool fixedU = direction != 0;
    const Interval range = fixedU ? Interval(domain.min.y, domain.max.y) : Interval(domain.min.x, domain.max.x);
    // Lets the recogniser see a curve of one parameter, while the other stays at the value.
    const auto at = [&](double t, Point3& p) { return fixedU ? At(surface, value, t, p) : At(surface, t, value, p); };
    RkgCountedPtr<RkgCurve> canonical;
    // The knots handed over are those of the running direction, so for a fixed u they are the v
    // knots. A result of another kind, such as a line, is no use to the circle candidates and is
    // turned away.
    if (palvex::detail::RecogniseCanonicalPoints(at, range, CallerKnots(surface, fixedU ? 0 : 1), tolerance,
                                                 canonical) != 0 ||
        !canonical || canonical->GetType() != RkgTypeCircle) {
        return std::nullopt;
    }
    RkgAxis2Placement placement;
    Circle circle;
    if (static_cast<const RkgCircle&>(*canonical).GetDefinition(placement, circle.radius) != 0) {
        return std::nullopt;
    }
    circle.centre = placement.GetOrigin();
    circle.normal = placement.GetZDirection();
    return circle;
}

// What a candidate kind needs to measure a point's distance from it and to
// be made.
struct Candidate {
    std::uint32_t kind = 0;
    // Origin and Z place the shape, and the distances depend on nothing else in the frame. X only
    // sets where the made surface starts.
    RkgAxis2Placement frame;
    double first = 0.0;   // radius, or the major radius of a torus
    double second = 0.0;  // a cone's semi-angle (radians), a torus' minor radius

    double Distance(const Point3& p) const {
        const Point3 d = Vector3Difference(p, frame.GetOrigin());
        const Point3& z = frame.GetZDirection();
        // h is the height along the axis and rho the distance from it. The kinds with an axis are
        // symmetric about it, so these two numbers are enough to measure them.
        const double h = Vector3Dot(d, z);
        const double rho = Norm(Across(d, z));
        switch (kind) {
            case RkgTypePlane: return std::fabs(h);
            case RkgTypeCylinder: return std::fabs(rho - first);
            // first is the radius at the frame's origin, and the distance is taken square to the
            // slanted side. With first = 1 and 45 degrees, a point at h = 1 and rho = 2 gives (2 -
            // 1) * 0.7071 - 1 * 0.7071 = 0.
            case RkgTypeCone: return std::fabs((rho - first) * std::cos(second) - h * std::sin(second));
            case RkgTypeSphere: return std::fabs(Norm(d) - first);
            // In the half-plane through the axis the tube is a circle about (first, 0). For radii
            // 10 and 2, a point at rho = 12 and h = 0 is at distance 0.
            case RkgTypeTorus: return std::fabs(std::hypot(rho - first, h) - second);
            // An unknown kind is infinitely far away, so it never fits.
            default: return HUGE_VAL;
        }
    }

    // The largest deviation counts, not an average: a single point beyond the tolerance rejects
    // the candidate.
    bool Fits(const std::vector<Point3>& grid, double tolerance) const {
        return std::all_of(grid.begin(), grid.end(), [&](const Point3& p) { return Distance(p) <= tolerance; });
    }

    std::int32_t Make(RkgCountedPtr<RkgSurface>& out) const {
        switch (kind) {
            case RkgTypePlane: return MakePlane(frame, out);
            case RkgTypeCylinder: return MakeCylinder(frame, first, out);
            case RkgTypeCone: return MakeCone(frame, first, second * kDegreesPerRadian, out);
            case RkgTypeSphere: return MakeSphere(frame, first, out);
            case RkgTypeTorus: return MakeTorus(frame, first, second, out);
            default: return -1;
        }
    }
};

// The least-squares plane of the grid, its normal along the surface's at
// the middle of the domain.
std::optional<Candidate> PlaneCandidate(const RkgSurface& surface, const Box2& domain,
                                        const std::vector<Point3>& grid, const Point3& corner) {
    Point3 centroid;
    for (const Point3& p : grid) {
        centroid = Vector3Add(centroid, p);
    }
    centroid = Vector3Scale(centroid, 1.0 / static_cast<double>(grid.size()));
    std::array<std::array<double, 3>, 3> covariance{};
    for (const Point3& p : grid) {
        const double d[3] = {p.x - centroid.x, p.y - centroid.y, p.z - centroid.z};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                covariance[i][j] += d[i] * d[j];
            }
        }
    }
    // The points of a flat grid spread least along its normal, and that is the eigenvector of the
    // smallest eigenvalue.
    Point3 normal = SmallestEigenvector(covariance);
    if (Vector3Normalize(normal) != 0) {
        return std::nullopt;
    }
    Point3 derivatives[4];
    // An eigenvector's sign is arbitrary, so it is matched to the cross product of the u
    // derivative (entry 2) and the v derivative (entry 1). If this evaluation fails, the normal
    // keeps the sign it has.
    if (surface.Evaluate(Point2(0.5 * (domain.min.x + domain.max.x), 0.5 * (domain.min.y + domain.max.y)), 1,
                         nullptr, 0, derivatives) == 0 &&
        Vector3Dot(normal, Vector3Cross(derivatives[2], derivatives[1])) < 0.0) {
        normal = Vector3Negate(normal);
    }
    Candidate plane;
    plane.kind = RkgTypePlane;
    if (!FrameTowards(centroid, normal, corner, plane.frame)) {
        return std::nullopt;
    }
    return plane;
}

// The kinds the three circles of one direction suggest.
void CircleCandidates(const std::array<Circle, 3>& c, const Point3& corner, double tolerance,
                      std::vector<Candidate>& out) {
    // The sine of a tilt times this radius is about how far the tilt moves the rim, which makes
    // the angle comparable with a length. A sine of 1e-5 at radius 100 counts as 1e-3.
    const double largest = std::max({c[0].radius, c[1].radius, c[2].radius});
    // Loose gates: the check grid decides, these only keep the candidates
    // to shapes the circles can belong to.
    const double gate = 10.0 * tolerance;
    const bool parallel = std::all_of(c.begin(), c.end(), [&](const Circle& k) {
        return Norm(Vector3Cross(k.normal, c[0].normal)) * largest <= gate;
    });
    const bool sameRadius = std::all_of(c.begin(), c.end(), [&](const Circle& k) {
        return std::fabs(k.radius - c[0].radius) <= gate;
    });
    const bool oneCentre = std::all_of(c.begin(), c.end(), [&](const Circle& k) {
        return Norm(Vector3Difference(k.centre, c[0].centre)) <= gate;
    });
    const auto onNormal = [&](const Circle& k) {
        return Norm(Across(Vector3Difference(k.centre, c[0].centre), c[0].normal)) <= gate;
    };
    // Parallel circles on a common axis can be sections of a cylinder, a cone or a sphere.
    if (parallel && onNormal(c[1]) && onNormal(c[2])) {
        Point3 z = Vector3Difference(c[2].centre, c[0].centre);
        // Centres that nearly coincide give no dependable direction, so the circles' normal serves
        // as the axis. Normalising has changed z by now, hence the second subtraction for the
        // distance.
        if (Vector3Normalize(z) != 0 || Norm(Vector3Difference(c[2].centre, c[0].centre)) <= gate) {
            z = c[0].normal;
        }
        const double h2 = Vector3Dot(Vector3Difference(c[2].centre, c[0].centre), z);
        Candidate k;
        if (sameRadius && FrameTowards(c[0].centre, z, corner, k.frame)) {
            k.kind = RkgTypeCylinder;
            k.first = c[0].radius;
            out.push_back(k);
        }
        // The cone and the sphere both divide by the height between the outer circles, so they
        // need it to be clearly nonzero.
        if (std::fabs(h2) > gate) {
            // Radii 1 and 3 at a height of 2 give a slope of 1 and a semi-angle of 45 degrees. A
            // narrowing cone gets a negative angle.
            const double slope = (c[2].radius - c[0].radius) / h2;
            if (!sameRadius && FrameTowards(c[0].centre, z, corner, k.frame)) {
                k.kind = RkgTypeCone;
                k.first = c[0].radius;
                k.second = std::atan(slope);
                out.push_back(k);
            }
            // r0^2 + s^2 = r2^2 + (h2 - s)^2 for the centre at height s.
            const double s = (c[2].radius * c[2].radius - c[0].radius * c[0].radius + h2 * h2) / (2.0 * h2);
            const Point3 centre = Vector3Add(c[0].centre, Vector3Scale(z, s));
            if (FrameTowards(centre, z, corner, k.frame)) {
                k.kind = RkgTypeSphere;
                k.first = std::sqrt(c[0].radius * c[0].radius + s * s);
                // k is reused and may still hold the cone's angle.
                k.second = 0.0;
                out.push_back(k);
            }
        }
    }
    if (oneCentre && sameRadius) {
        // Great circles of one sphere: its axis is across their planes.
        Point3 z = Vector3Cross(c[0].normal, c[2].normal);
        // Outer circles in the same plane have no cross product to offer. Any axis through the
        // centre describes the same sphere, so a circle's normal will do.
        if (Vector3Normalize(z) != 0) {
            z = c[0].normal;
        }
        Candidate k;
        if (FrameTowards(c[0].centre, z, corner, k.frame)) {
            k.kind = RkgTypeSphere;
            k.first = c[0].radius;
            out.push_back(k);
        }
    }
    if (sameRadius && !oneCentre) {
        // Meridians of a torus: their centres lie on its major circle.
        Point3 centre;
        Point3 normal;
        double major = 0.0;
        Candidate k;
        // Needs three centres that determine a circle. Tubes of radius 2 centred 10 from the axis
        // give first = 10 and second = 2.
        if (palvex::detail::CircleThroughPoints(c[0].centre, c[1].centre, c[2].centre, centre, normal, major) &&
            FrameTowards(centre, normal, corner, k.frame)) {
            k.kind = RkgTypeTorus;
            k.first = major;
            k.second = c[0].radius;
            out.push_back(k);
        }
    }
}

// Order of preference when several candidates fit: a nearly flat patch can lie within the
// tolerance of both a plane and a very large sphere, and the plane should win.
int Rank(std::uint32_t kind) {
    switch (kind) {
        case RkgTypePlane: return 0;
        case RkgTypeCylinder: return 1;
        case RkgTypeCone: return 2;
        case RkgTypeSphere: return 3;
        default: return 4;
    }
}

}  // namespace

// The status is 0 on every path, so only out tells whether a surface was found. It is not cleared
// here; a caller that tests it has to empty it first.
std::int32_t ConvertSurfaceWithTolerance(const RkgSurface& surface, double tolerance,
                                         RkgCountedPtr<RkgSurface>& out) {
    if (surface.GetType() != RkgTypeBSplineSurface || !(tolerance > 0.0) || !std::isfinite(tolerance)) {
        return 0;
    }
    const Box2 domain = surface.GetDomain();
    // The negated comparisons also refuse NaN bounds, and infinite ones are refused because the
    // grid spaces its points between them.
    if (!(domain.max.x > domain.min.x) || !(domain.max.y > domain.min.y) || !std::isfinite(domain.min.x) ||
        !std::isfinite(domain.max.x) || !std::isfinite(domain.min.y) || !std::isfinite(domain.max.y)) {
        return 0;
    }
    const auto& bspline = static_cast<const RkgBSplineSurface&>(surface);
    std::vector<Point3> grid;
    Point3 corner;
    if (!CheckGrid(bspline, domain, grid) ||
        !At(surface, domain.min.x, domain.min.y, corner)) {
        return 0;
    }
    std::vector<Candidate> candidates;
    if (const std::optional<Candidate> plane = PlaneCandidate(surface, domain, grid, corner)) {
        candidates.push_back(*plane);
    }
    // Direction 0 holds v and runs along u; direction 1 the other way.
    for (std::uint8_t direction = 0; direction < 2; ++direction) {
        const double lo = direction != 0 ? domain.min.x : domain.min.y;
        const double hi = direction != 0 ? domain.max.x : domain.max.y;
        std::array<Circle, 3> circles;
        bool all = true;
        // Samples the low bound, the middle and the high bound, and stops at the first iso-curve
        // that is no circle, since the candidates need all three.
        for (int i = 0; i < 3 && all; ++i) {
            const std::optional<Circle> circle =
                IsoCircle(bspline, domain, lo + (hi - lo) * i / 2.0, direction, tolerance);
            all = circle.has_value();
            if (all) {
                circles[static_cast<std::size_t>(i)] = *circle;
            }
        }
        if (all) {
            CircleCandidates(circles, corner, tolerance, candidates);
        }
    }
    // Being stable, the sort keeps candidates of one kind in the order found, with direction 0
    // before direction 1.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return Rank(a.kind) < Rank(b.kind); });
    for (const Candidate& candidate : candidates) {
        RkgCountedPtr<RkgSurface> made;
        // The fit is tested before anything is built, and a candidate that fits but cannot be made
        // gives way to the next one.
        if (candidate.Fits(grid, tolerance) && candidate.Make(made) == 0 && made) {
            out = made;
            return 0;
        }
    }
    return 0;
}
