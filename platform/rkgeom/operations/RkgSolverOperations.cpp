/*
 * Surface operations that lean on repeated evaluation. The search for the parameter box of a space
 * box splits the domain into cells, bounds each from samples and joins those that may meet the
 * space box; for extrusions it first trims the sweep range. Other entry points refine a caller's
 * projection guess, copy a surface with a scale-free placement, test for a pole, build a bicubic
 * surface from a Hermite grid, and attach a B-spline approximation to a blend. They report failure
 * by status code, except the pole test, which returns a bool, and they reset their result early,
 * so a failed call doesn't leave an earlier one in place.
 */
#include "rkgeom/operations/RkgSolverOperations.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

// Cells per direction the parameter-box search starts from, and its depth.
constexpr int kInitialCells = 8;
// Each level halves a cell in both directions, so the smallest cell is 1 / (8 * 2^14) = 1/131072
// of the searched range per direction.
constexpr int kMaxDepth = 14;
// Safety on the first-order reach of a cell's samples.
constexpr double kReachSafety = 1.5;
// Samples along an iso line for the pole test.
constexpr int kIsoSamples = 9;

bool Finite(const Point3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
bool Finite(const Point2& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Touching counts as meeting, so a flat or single-point box can still select cells.
bool BoxesMeet(const Box3& a, const Box3& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

bool BoxInside(const Box3& inner, const Box3& outer) {
    return inner.min.x >= outer.min.x && inner.max.x <= outer.max.x && inner.min.y >= outer.min.y &&
           inner.max.y <= outer.max.y && inner.min.z >= outer.min.z && inner.max.z <= outer.max.z;
}

double Length(const Point3& v) {
    return std::sqrt(Vector3Dot(v, v));
}

// Grows the box by the given amount on both sides of each axis, so an extent rises by twice that
// amount.
Box3 Widened(const Box3& box, double by) {
    const Point3 w(by, by, by);
    return Box3(Vector3Difference(box.min, w), Vector3Add(box.max, w));
}

// A bound of the surface over the cell: the box of 3 x 3 samples widened by
// their first-order reach, which covers the points between them.
struct CellBound {
    Box3 box;
    // Kept without kReachSafety; it measures the cell's size in space, which SearchCell compares
    // with fineReach to decide when to stop.
    double reach;
};

// Evaluates nine points with first derivatives; the first failing evaluation ends the work and its
// status goes up through SearchCell to the caller.
std::int32_t BoundCell(const RkgSurface& surface, const Box2& cell, CellBound& out) {
    const double du = cell.max.x - cell.min.x;
    const double dv = cell.max.y - cell.min.y;
    out.box = Box3();
    out.reach = 0.0;
    for (int i = 0; i <= 2; ++i) {
        for (int j = 0; j <= 2; ++j) {
            Point3 grid[4];
            const Point2 uv(cell.min.x + du * i / 2.0, cell.min.y + dv * j / 2.0);
            const std::int32_t status = surface.Evaluate(uv, 1, nullptr, 1, grid);
            if (status != RkgStatusSuccess) {
                return status;
            }
            // The flag is false only for i = j = 0, the first sample, when the box holds no point
            // yet.
            Box3AddPoint(out.box, grid[0], i + j != 0);
            // Samples lie du/2 and dv/2 apart, so a point of the cell is at most du/4 and dv/4
            // from the nearest one. grid[2] is the u derivative and grid[1] the v derivative. With
            // du = 2, dv = 4 and lengths 3 and 1, the reach is 1.5 + 1 = 2.5, and the box is then
            // widened by 3.75.
            out.reach = std::max(out.reach, Length(grid[2]) * du / 4.0 + Length(grid[1]) * dv / 4.0);
        }
    }
    // Scales the rounding margin with the coordinates; the leading 1 keeps it above zero near the
    // origin, even where the reach is zero because the cell maps to one point.
    const double size = 1.0 + std::fabs(out.box.min.x) + std::fabs(out.box.max.x) + std::fabs(out.box.min.y) +
                        std::fabs(out.box.max.y) + std::fabs(out.box.min.z) + std::fabs(out.box.max.z);
    out.box = Widened(out.box, kReachSafety * out.reach + 1e-12 * size);
    return RkgStatusSuccess;
}

struct BoxSearch {
    const RkgSurface& surface;
    const Box3& space;
    // Cells whose reach falls below it are taken whole.
    double fineReach;
    // Shared by the whole recursion: accepted cells are merged into it, so after a failure it may
    // hold part of a result, which SpaceBoxToParameterBox clears.
    Box2& out;
};

// Drops a cell whose bound misses the space box, accepts it whole when splitting would gain
// nothing or the limits are reached, and otherwise recurses into its quarters. A dropped cell is a
// success, not an error.
std::int32_t SearchCell(const BoxSearch& search, const Box2& cell, int depth) {
    CellBound bound;
    const std::int32_t status = BoundCell(search.surface, cell, bound);
    if (status != RkgStatusSuccess) {
        return status;
    }
    if (!BoxesMeet(bound.box, search.space)) {
        return RkgStatusSuccess;
    }
    // A cell bounded inside the space box needs no split, since all its quarters would be accepted
    // too. The other two conditions accept cells that may only partly meet the box, so the result
    // can be larger than the exact parameter range.
    if (BoxInside(bound.box, search.space) || depth >= kMaxDepth || bound.reach <= search.fineReach) {
        Box2Union(search.out, cell);
        return RkgStatusSuccess;
    }
    const Point2 mid((cell.min.x + cell.max.x) / 2.0, (cell.min.y + cell.max.y) / 2.0);
    const Box2 quarters[4] = {Box2(cell.min, mid), Box2(Point2(mid.x, cell.min.y), Point2(cell.max.x, mid.y)),
                              Box2(Point2(cell.min.x, mid.y), Point2(mid.x, cell.max.y)), Box2(mid, cell.max)};
    for (const Box2& quarter : quarters) {
        const std::int32_t inner = SearchCell(search, quarter, depth + 1);
        if (inner != RkgStatusSuccess) {
            return inner;
        }
    }
    return RkgStatusSuccess;
}

// Edges count as inside, so a solver guess lying on the domain boundary is accepted.
bool Contains(const Box2& box, const Point2& p) {
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y;
}

// Whether the iso line through uv (constant u when uDirection) stays within
// the tolerance of the point.
bool IsoLineCollapses(const RkgSurface& surface, const Box2& domain, const Point2& uv, bool constantU,
                      const Point3& point, double tolerance) {
    // f runs 0, 1/8, ..., 1, so both ends of the domain are sampled. A failed evaluation counts as
    // not collapsed, and a distance equal to the tolerance still passes.
    for (int k = 0; k < kIsoSamples; ++k) {
        const double f = static_cast<double>(k) / (kIsoSamples - 1);
        const Point2 at = constantU ? Point2(uv.x, domain.min.y + (domain.max.y - domain.min.y) * f)
                                    : Point2(domain.min.x + (domain.max.x - domain.min.x) * f, uv.y);
        Point3 p;
        if (surface.Evaluate(at, 0, nullptr, 1, &p) != RkgStatusSuccess || Point3Distance(p, point) > tolerance) {
            return false;
        }
    }
    return true;
}

// The frame Gram-Schmidt makes of the linear map's columns, placed at the
// translation; false when the columns are dependent.
bool RigidFrameOf(const double m[9], const Point3& translation, RkgAxis2Placement& out) {
    // The map is stored by rows, so a column is every third entry.
    Point3 x(m[0], m[3], m[6]);
    Point3 y(m[1], m[4], m[7]);
    Point3 z(m[2], m[5], m[8]);
    if (Vector3Normalize(x) != 0) {
        return false;
    }
    // x must already have unit length here, or the projection would be scaled wrongly; the same
    // holds for x and y in the next step. Columns (2,0,0), (1,1,0), (0,0,3) become (1,0,0),
    // (0,1,0), (0,0,1).
    y = Vector3Difference(y, Vector3Scale(x, Vector3Dot(y, x)));
    if (Vector3Normalize(y) != 0) {
        return false;
    }
    // Derived from the third column rather than from the cross product of x and y, so a mirrored
    // map passes on mirrored axes.
    z = Vector3Difference(z, Vector3Add(Vector3Scale(x, Vector3Dot(z, x)), Vector3Scale(y, Vector3Dot(z, y))));
    if (Vector3Normalize(z) != 0) {
        return false;
    }
    out.SetFrame(translation, x, y, z);
    return true;
}

// One direction of a Hermite net: the parameters and the two control-point
// offsets (in units of the node's tangent) of each node's pair of control
// points, before and after it.
struct HermiteAxis {
    // Held by reference, so the array must outlive the axis.
    const RkgArray<double>& parameters;

    std::uint32_t Count() const { return parameters.size; }
    // Valid only for i + 1 < Count(); Offset tests for the end nodes before calling it.
    double Step(std::uint32_t i) const { return parameters.data[i + 1] - parameters.data[i]; }
    // Offset of control point 2i + side (side 0 before the node, 1 after).
    double Offset(std::uint32_t i, int side) const {
        if (side == 0) {
            return i == 0 ? 0.0 : -Step(i - 1) / 3.0;
        }
        return i + 1 == Count() ? 0.0 : Step(i) / 3.0;
    }
    // Double inner knots match two control points per node: n nodes give 2n control points and 4 +
    // 2(n - 2) + 4 = 2n + 4 knots, as a cubic requires. Three nodes have multiplicities 4, 2, 4,
    // ten knots for six points.
    void Knots(RkgArray<double>& knots, RkgArray<std::uint32_t>& multiplicities) const {
        for (std::uint32_t i = 0; i < Count(); ++i) {
            knots.Append(parameters.data[i]);
            multiplicities.Append(i == 0 || i + 1 == Count() ? 4u : 2u);
        }
    }
};

// Equal neighbours are rejected because EstimateDerivative divides by the differences. An empty
// array passes, so the caller checks the count itself.
bool StrictlyIncreasing(const RkgArray<double>& values) {
    for (std::uint32_t i = 0; i < values.size; ++i) {
        if (!std::isfinite(values.data[i]) || (i > 0 && !(values.data[i] > values.data[i - 1]))) {
            return false;
        }
    }
    return true;
}

// True for an empty array, which lets omitted tangents and twists through the check.
bool AllFinite(const RkgArray<Point3>& values) {
    for (std::uint32_t i = 0; i < values.size; ++i) {
        if (!Finite(values.data[i])) {
            return false;
        }
    }
    return true;
}

// The derivative of the samples f(0..n-1) at node i along the parameters:
// the three-point (Bessel) estimate, one-sided at the ends.
template <class Sample>
Point3 EstimateDerivative(const RkgArray<double>& t, std::uint32_t i, Sample f) {
    const std::uint32_t n = t.size;
    if (i == 0) {
        return Vector3Divide(Vector3Difference(f(1), f(0)), t.data[1] - t.data[0]);
    }
    if (i + 1 == n) {
        return Vector3Divide(Vector3Difference(f(n - 1), f(n - 2)), t.data[n - 1] - t.data[n - 2]);
    }
    const double h0 = t.data[i] - t.data[i - 1];
    const double h1 = t.data[i + 1] - t.data[i];
    const Point3 d0 = Vector3Divide(Vector3Difference(f(i), f(i - 1)), h0);
    const Point3 d1 = Vector3Divide(Vector3Difference(f(i + 1), f(i)), h1);
    // The shorter side gets the greater weight, which makes the estimate exact for quadratics. For
    // t = 0, 1, 3 with samples 0, 1, 9 the slopes are 1 and 4, and 1 * 2/3 + 4 * 1/3 = 2, the
    // derivative of t * t at 1.
    return Vector3Add(Vector3Scale(d0, h1 / (h0 + h1)), Vector3Scale(d1, h0 / (h0 + h1)));
}

struct HermiteGrid {
    const RkgArray<double>& u;
    const RkgArray<double>& v;
    const RkgArray<Point3>& points;
    RkgArray<Point3> uTangents;
    RkgArray<Point3> vTangents;
    RkgArray<Point3> twists;

    // u runs fastest here, in the input points as well as in the tangents and twists, whereas the
    // control net built later has v running fastest.
    std::uint32_t Index(std::uint32_t i, std::uint32_t j) const { return j * u.size + i; }
};

// Fills missing tangents and twists from the neighbouring nodes.
void CompleteGrid(HermiteGrid& grid, const RkgArray<Point3>& uTangents, const RkgArray<Point3>& vTangents,
                  const RkgArray<Point3>& twists) {
    const std::uint32_t n = grid.u.size;
    const std::uint32_t m = grid.v.size;
    grid.uTangents = uTangents;
    grid.vTangents = vTangents;
    grid.twists = twists;
    if (uTangents.size == 0) {
        grid.uTangents = RkgArray<Point3>(n * m);
        for (std::uint32_t j = 0; j < m; ++j) {
            for (std::uint32_t i = 0; i < n; ++i) {
                grid.uTangents.data[grid.Index(i, j)] = EstimateDerivative(
                    grid.u, i, [&](std::uint32_t k) { return grid.points.data[grid.Index(k, j)]; });
            }
        }
    }
    if (vTangents.size == 0) {
        grid.vTangents = RkgArray<Point3>(n * m);
        for (std::uint32_t j = 0; j < m; ++j) {
            for (std::uint32_t i = 0; i < n; ++i) {
                grid.vTangents.data[grid.Index(i, j)] = EstimateDerivative(
                    grid.v, j, [&](std::uint32_t k) { return grid.points.data[grid.Index(i, k)]; });
            }
        }
    }
    if (twists.size != 0) {
        return;
    }
    // The mean of d(du)/dv and d(dv)/du.
    grid.twists = RkgArray<Point3>(n * m);
    // The two estimates can differ, notably when the caller supplied tangents, so averaging them
    // favours neither direction.
    for (std::uint32_t j = 0; j < m; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const Point3 a =
                EstimateDerivative(grid.v, j, [&](std::uint32_t k) { return grid.uTangents.data[grid.Index(i, k)]; });
            const Point3 b =
                EstimateDerivative(grid.u, i, [&](std::uint32_t k) { return grid.vTangents.data[grid.Index(k, j)]; });
            grid.twists.data[grid.Index(i, j)] = Vector3Scale(Vector3Add(a, b), 0.5);
        }
    }
}

}  // namespace

namespace {

// An extrusion moves along its sweep at a constant rate, so the part of the
// sweep that can reach the box is known before any search, which would
// otherwise spend its depth on the sweep's nominal range. False when no
// part of it can.
bool NarrowAlongSweep(const RkgSurface& surface, const Box3& space, Box2& domain) {
    const bool swapped = surface.IsUVSwapped();
    // References into the caller's domain: the assignments at the end narrow it, and the early
    // returns leave it as it was.
    double& alongMin = swapped ? domain.min.x : domain.min.y;
    double& alongMax = swapped ? domain.max.x : domain.max.y;
    const double acrossMin = swapped ? domain.min.y : domain.min.x;
    const double acrossMax = swapped ? domain.max.y : domain.max.x;
    const double v0 = 0.5 * (alongMin + alongMax);
    const auto at = [&](double across, double along) { return swapped ? Point2(along, across) : Point2(across, along); };
    // The second evaluation differs in both parameters from the first, so a sweep derivative that
    // varies along either direction can show up.
    Point3 g[4];
    Point3 h[4];
    if (surface.Evaluate(at(0.5 * (acrossMin + acrossMax), v0), 1, nullptr, 1, g) != RkgStatusSuccess ||
        surface.Evaluate(at(acrossMin, 0.75 * alongMin + 0.25 * alongMax), 1, nullptr, 1, h) != RkgStatusSuccess) {
        // True with an untouched domain means no narrowing was possible, and the full search still
        // runs.
        return true;
    }
    const Point3 sweep = swapped ? g[2] : g[1];
    const double rate = Length(sweep);
    // Only where the sweep is the same everywhere (no projective map).
    if (!(rate > 0.0) || Length(Vector3Difference(sweep, swapped ? h[2] : h[1])) > 1e-9 * rate) {
        return true;
    }
    const Point3 unit = Vector3Scale(sweep, 1.0 / rate);
    Box3 base;
    // The iso line at v0 stands for the whole surface: other points are this curve shifted by
    // (along - v0) * rate along the unit sweep.
    const Box2 iso(at(acrossMin, v0), at(acrossMax, v0));
    if (surface.ComputeBoundingBox(Box2(Point2(std::fmin(iso.min.x, iso.max.x), std::fmin(iso.min.y, iso.max.y)),
                                        Point2(std::fmax(iso.min.x, iso.max.x), std::fmax(iso.min.y, iso.max.y))),
                                   base) != RkgStatusSuccess) {
        return true;
    }
    // The extent of both boxes along the sweep.
    const auto extent = [&](const Box3& box, double& lo, double& hi) {
        lo = HUGE_VAL;
        hi = -HUGE_VAL;
        // A linear function takes its extremes over a box at the corners, so eight dot products
        // give the exact range of the box along the sweep.
        for (int corner = 0; corner < 8; ++corner) {
            const Point3 p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                           (corner & 4) ? box.max.z : box.min.z);
            const double d = Vector3Dot(p, unit);
            lo = std::fmin(lo, d);
            hi = std::fmax(hi, d);
        }
    };
    double spaceLo = 0.0;
    double spaceHi = 0.0;
    double baseLo = 0.0;
    double baseHi = 0.0;
    extent(space, spaceLo, spaceHi);
    extent(base, baseLo, baseHi);
    const double slack = 1e-9 * (1.0 + std::fabs(spaceLo) + std::fabs(spaceHi) + std::fabs(baseLo) + std::fabs(baseHi));
    // The shifted base range must overlap the space range. With v0 = 50, rate 2, base 0..1 and
    // space 10..14, the limits are 50 + 9/2 = 54.5 and 50 + 14/2 = 57, before slack. The slack
    // widens both ends against rounding.
    const double lo = v0 + (spaceLo - baseHi - slack) / rate;
    const double hi = v0 + (spaceHi - baseLo + slack) / rate;
    if (lo > alongMax || hi < alongMin) {
        return false;
    }
    alongMin = std::fmax(alongMin, lo);
    alongMax = std::fmin(alongMax, hi);
    return true;
}

}  // namespace

// Success with out still equal to Box2() means that no cell was found to meet the space box.
// Separate patches that meet it are joined into one box, which may therefore also cover parameters
// between them.
std::int32_t RkgSurface::SpaceBoxToParameterBox(const Box3& space, Box2& out) const {
    out = Box2();
    if (!Finite(space.min) || !Finite(space.max)) {
        return RkgStatusBadArgument;
    }
    // Equal limits are allowed, so a plane-like or point-like box is valid input.
    if (space.min.x > space.max.x || space.min.y > space.max.y || space.min.z > space.max.z) {
        return RkgStatusEmptyInterval;
    }
    Box2 domain = GetDomain();
    if (GetType() == RkgTypeSurfOfExtrusion && !NarrowAlongSweep(*this, space, domain)) {
        return RkgStatusSuccess;
    }
    const double diagonal = Length(Box3Diagonal(space));
    const double size = 1.0 + Length(space.min) + Length(space.max);
    // Cells stop splitting once their reach is about a sixteenth of the space diagonal. The size
    // term keeps the limit above zero for a single-point box, whose diagonal is 0.
    const BoxSearch search{*this, space, diagonal / 16.0 + 1e-9 * size, out};
    const double du = (domain.max.x - domain.min.x) / kInitialCells;
    const double dv = (domain.max.y - domain.min.y) / kInitialCells;
    for (int i = 0; i < kInitialCells; ++i) {
        for (int j = 0; j < kInitialCells; ++j) {
            const Point2 lo(domain.min.x + du * i, domain.min.y + dv * j);
            // The last cell takes the domain's own limit, since adding up steps could round to
            // just short of it and leave a strip unsearched.
            const Point2 hi(i + 1 == kInitialCells ? domain.max.x : lo.x + du,
                            j + 1 == kInitialCells ? domain.max.y : lo.y + dv);
            const std::int32_t status = SearchCell(search, Box2(lo, hi), 0);
            if (status != RkgStatusSuccess) {
                out = Box2();
                return status;
            }
        }
    }
    return RkgStatusSuccess;
}

std::int32_t RkgSurface::ProjectPointWithSolver(const Point3& point, PointProjectionCallback solver, void* context,
                                                Point2& out) const {
    out = Point2();
    if (!Finite(point)) {
        return RkgStatusBadArgument;
    }
    const Box2 domain = GetDomain();
    Point2 guess;
    // The guess counts only if the solver succeeded and the guess is finite and inside the domain;
    // otherwise, or with a null solver, the general projection at the end runs instead.
    if (solver != nullptr && solver(*this, point, context, guess) == RkgStatusSuccess && Finite(guess) &&
        Contains(domain, guess)) {
        std::uint8_t found = 0;
        SurfaceProjectionResult polished;
        if (ProjectPointFrom(domain, point, guess, nullptr, 0, found, polished) == RkgStatusSuccess && found != 0) {
            out = polished.uv;
        } else {
            // When refinement fails or finds nothing, the solver's own answer is returned
            // unrefined, still with success.
            out = guess;
        }
        return RkgStatusSuccess;
    }
    return ProjectPoint(point, out, 0);
}

// Works on a clone, so this surface keeps its scaling. A surface without a transformation, or with
// one free of scale and skew, comes back as a plain copy; out is set only once everything has
// succeeded.
std::int32_t RkgSurface::RemoveScaling(RkgCountedPtr<RkgSurface>& out) const {
    out = nullptr;
    const RkgParamSurface* parametric = dynamic_cast<const RkgParamSurface*>(this);
    const RkgTransformation* transformation = parametric != nullptr ? parametric->GetTransformationData() : nullptr;
    if (transformation != nullptr && transformation->IsHomogeneous()) {
        return RkgStatusNotOffered;
    }
    RkgCountedPtr<RkgSurface> copy;
    std::int32_t status = Clone(copy);
    if (status != RkgStatusSuccess) {
        return status;
    }
    constexpr std::uint8_t kScaling = RkgTransformation::kUniformScale | RkgTransformation::kNonUniformScale |
                                      RkgTransformation::kNonOrthogonal;
    if (transformation != nullptr && (transformation->GetBehaviour() & kScaling) != 0) {
        RkgAxis2Placement rigid = transformation->GetPlacement();
        // Skewed axes have no rigid placement to read off directly, so one is built from the
        // affine columns; dependent columns end in RkgStatusUndefined.
        if ((transformation->GetBehaviour() & RkgTransformation::kNonOrthogonal) != 0) {
            double m[9];
            Point3 translation;
            transformation->GetAffine(m, translation);
            if (!RigidFrameOf(m, translation, rigid)) {
                return RkgStatusUndefined;
            }
        }
        status = copy->SetPlacement(&rigid);
        if (status != RkgStatusSuccess) {
            return status;
        }
    }
    out = copy;
    return RkgStatusSuccess;
}

// True when either iso line through uv shrinks to the point within the tolerance, as at a sphere's
// pole. For an ordinary point the result is false, yet out holds the evaluated position. A zero
// tolerance is accepted and demands exact coincidence.
bool RkgSurface::TestPoint(const Point2& uv, Point3& out, double tolerance) const {
    out = Point3();
    if (!Finite(uv) || !std::isfinite(tolerance) || tolerance < 0.0 ||
        Evaluate(uv, 0, nullptr, 1, &out) != RkgStatusSuccess) {
        return false;
    }
    const Box2 domain = GetDomain();
    return IsoLineCollapses(*this, domain, uv, true, out, tolerance) ||
           IsoLineCollapses(*this, domain, uv, false, out, tolerance);
}

// Turns the Hermite data into a bicubic B-spline through the points, with two control points per
// node and direction. Tangents and twists may be empty and are then estimated; any other size than
// n * m, or a non-finite value, is a bad argument.
std::int32_t RkgInterpolateBSplineSurface(std::uint32_t degree, const RkgArray<double>& uParameters,
                                          const RkgArray<double>& vParameters, const RkgArray<Point3>& points,
                                          const RkgArray<Point3>& uTangents, const RkgArray<Point3>& vTangents,
                                          const RkgArray<Point3>& twists, RkgCountedPtr<RkgSurface>& out) {
    out = nullptr;
    if (degree != 3) {
        return RkgStatusNotOffered;
    }
    const std::uint32_t n = uParameters.size;
    const std::uint32_t m = vParameters.size;
    const auto fits = [&](const RkgArray<Point3>& values, bool optional) {
        return (values.size == n * m || (optional && values.size == 0)) && AllFinite(values);
    };
    if (n < 2 || m < 2 || !StrictlyIncreasing(uParameters) || !StrictlyIncreasing(vParameters) ||
        !fits(points, false) || !fits(uTangents, true) || !fits(vTangents, true) || !fits(twists, true)) {
        return RkgStatusBadArgument;
    }
    HermiteGrid grid{uParameters, vParameters, points, {}, {}, {}};
    CompleteGrid(grid, uTangents, vTangents, twists);
    const HermiteAxis uAxis{uParameters};
    const HermiteAxis vAxis{vParameters};
    // u-major net: control point (2i + a, 2j + b) at (2i + a) * 2m + 2j + b.
    RkgArray<Point3> net(4 * n * m);
    for (std::uint32_t i = 0; i < n; ++i) {
        for (std::uint32_t j = 0; j < m; ++j) {
            const std::uint32_t node = grid.Index(i, j);
            for (int a = 0; a < 2; ++a) {
                for (int b = 0; b < 2; ++b) {
                    const double su = uAxis.Offset(i, a);
                    const double sv = vAxis.Offset(j, b);
                    Point3 p = points.data[node];
                    p = Vector3Add(p, Vector3Scale(grid.uTangents.data[node], su));
                    p = Vector3Add(p, Vector3Scale(grid.vTangents.data[node], sv));
                    // The product term completes the tensor form: without it the tangents at the
                    // nodes would still fit but the mixed derivative would not. At a corner of the
                    // grid the outer control point has su = sv = 0 and equals the node.
                    p = Vector3Add(p, Vector3Scale(grid.twists.data[node], su * sv));
                    net.data[(2 * i + static_cast<std::uint32_t>(a)) * 2 * m + 2 * j + static_cast<std::uint32_t>(b)] =
                        p;
                }
            }
        }
    }
    RkgArray<double> uKnots;
    RkgArray<double> vKnots;
    RkgArray<std::uint32_t> uMults;
    RkgArray<std::uint32_t> vMults;
    uAxis.Knots(uKnots, uMults);
    vAxis.Knots(vKnots, vMults);
    return MakeBSplineSurface(net, nullptr, uKnots, vKnots, uMults, vMults, 3, 3, 0, 0, out);
}

std::int32_t RkgApproximateBlendSurface(RkgSurface& surface, double tolerance, const Interval* uRange) {
    if (surface.GetType() != RkgTypeBlendSurface) {
        return RkgStatusNotOffered;
    }
    RkgBlendSurface& blend = static_cast<RkgBlendSurface&>(surface);
    // Dropped before the other arguments are checked, so any later failure leaves the blend
    // without an approximation, while a surface of another type is returned untouched.
    blend.SetApproximation(nullptr);
    if (!std::isfinite(tolerance) || tolerance <= 0.0) {
        return RkgStatusBadArgument;
    }
    Box2 box = blend.GetDomain();
    if (uRange != nullptr) {
        if (!std::isfinite(uRange->min) || !std::isfinite(uRange->max)) {
            return RkgStatusBadArgument;
        }
        // Clips the range to the domain: with domain 0..10, a range of 8..15 becomes 8..10, while
        // 12..15 gives 12..10 and is reported as empty.
        box.min.x = std::max(box.min.x, uRange->min);
        box.max.x = std::min(box.max.x, uRange->max);
        if (!(uRange->min < uRange->max) || !(box.min.x < box.max.x)) {
            return RkgStatusEmptyInterval;
        }
    }
    RkgApproximationParameters parameters;
    parameters.keepParameters = 1;
    parameters.tolerance = tolerance;
    RkgCountedPtr<RkgSurface> approximation;
    const std::int32_t status = blend.ConvertToBSpline(&box, parameters, nullptr, approximation);
    if (status != RkgStatusSuccess) {
        return status;
    }
    blend.SetApproximation(approximation.GetPointer());
    return RkgStatusSuccess;
}
