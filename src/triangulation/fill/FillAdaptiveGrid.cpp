#include "triangulation/fill/FillAdaptiveGrid.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/face/IsSurfaceClosedOnBox.h"
#include "triangulation/fill/FillBlendSections.h"
#include "triangulation/fill/IsoLineFill.h"
#include "triangulation/stripes/StripePoints.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::size_t kMaxLines = 1000;
constexpr int kMaxRounds = 24;
// Rounds that place the lines afresh by the demand the last check found;
// later rounds only split the intervals that still fail, which always ends.
constexpr int kPlacingRounds = 8;
// An interval's demand counts at least this much: a span that bends little
// joins a few of its intervals at most per round, the check then seeing the
// longer one.
constexpr double kLeastDemand = 0.25;
// Lines placed for a little less than the chord height, so that the
// estimate's own error rarely sends a round back.
constexpr double kDemandMargin = 1.04;
// Cells a direction starts with before any split, unless it is straight.
constexpr int kFirstCells = 4;
constexpr std::uint32_t kStraightProbe = 3;
// The share of the chord height a cell may use. The centroid figures are
// estimates from the cell's midpoints; the edge and diagonal midpoints are
// exact, and they bound the mesh's worst triangles.
constexpr double kCellShare = 1.0;
// Centroid estimates above this share of the tolerance are evaluated.
constexpr double kExactCentroidFrom = 0.6;
// Below this share of a direction's range two lines are one.
constexpr double kSameLine = 1e-9;

struct Vec {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

Vec Of(const Point3& p) { return Vec{p.x, p.y, p.z}; }
Vec Sub(const Vec& a, const Vec& b) { return Vec{a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Add(const Vec& a, const Vec& b) { return Vec{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec Mid(const Vec& a, const Vec& b) { return Vec{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0}; }
double Length(const Vec& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool Finite(const Vec& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// The error of the linear triangle at its centroid, from the errors at its
// three edge midpoints: for a quadratic surface vanishing at the corners it
// is 4/9 of their sum.
double CentroidError(double a, double b, double c) { return 4.0 / 9.0 * std::fabs(a + b + c); }

// The lines of one direction: the box's ends, `cells` even cells and the
// surface's knots inside.
std::vector<double> FirstLines(double lo, double hi, int cells, const std::vector<double>& knots) {
    std::vector<double> lines{lo, hi};
    for (int k = 1; k < cells; ++k) {
        lines.push_back(lo + (hi - lo) * k / cells);
    }
    for (const double t : knots) {
        if (t > lo && t < hi) {
            lines.push_back(t);
        }
    }
    std::sort(lines.begin(), lines.end());
    const double same = kSameLine * (hi - lo);
    std::vector<double> kept;
    for (const double t : lines) {
        if (kept.empty() || t - kept.back() > same) {
            kept.push_back(t);
        }
    }
    kept.back() = hi;
    return kept;
}

// The cells each direction starts with: one where all three iso-line probes
// of that direction (the curve sampler's chord height and angle along each)
// find it straight, so that a surface straight along u gets no line of
// constant u; else kFirstCells, so that no bend hides between the first
// cells' midpoints.
void FirstCells(const RkgSurface& surface, const Box2& box, const RkGraphicParameters& parameters, int& cellsU,
                int& cellsV) {
    cellsU = kFirstCells;
    cellsV = kFirstCells;
    RkgArray<double> listU;
    RkgArray<double> listV;
    std::uint32_t nU = 0;
    std::uint32_t nV = 0;
    if (ChooseIsoParameters(surface, box, parameters, nU, nV, listU, listV) != 0) {
        return;
    }
    // A straight probe keeps its two ends and at most its middle.
    cellsU = nU <= kStraightProbe ? 1 : kFirstCells;
    cellsV = nV <= kStraightProbe ? 1 : kFirstCells;
}

// A B-spline surface's distinct knots per caller direction, as hints of where
// its pieces join.
void SurfaceKnots(const RkgSurface& surface, std::vector<double>& uKnots, std::vector<double>& vKnots) {
    if (!surface.IsOfType(RkgTypeBSplineSurface)) {
        return;
    }
    const auto& spline = static_cast<const RkgBSplineSurface&>(surface);
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    const bool swapped = surface.IsUVSwapped();
    for (const std::uint8_t direction : {std::uint8_t{1}, std::uint8_t{0}}) {
        spline.GetKnots(direction, knots, multiplicities);
        std::vector<double>& out = (direction == 1) != swapped ? uKnots : vKnots;
        for (std::uint32_t k = 0; k < knots.size; ++k) {
            out.push_back(knots.data[k]);
        }
    }
}

// Each interval cut into its marked number of even pieces.
void Split(std::vector<double>& lines, const std::vector<int>& pieces) {
    std::vector<double> out;
    out.reserve(lines.size() * 2);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        out.push_back(lines[i]);
        for (int k = 1; k < pieces[i]; ++k) {
            out.push_back(lines[i] + (lines[i + 1] - lines[i]) * k / pieces[i]);
        }
    }
    out.push_back(lines.back());
    lines.swap(out);
}

// The pieces an interval whose error is `error` needs: errors shrink with
// the square of the step. At least two, at most eight per round, so a
// first estimate far from the surface's scale is checked again.
int PiecesFor(double error, double tolerance) {
    if (!(error > tolerance)) {
        return 1;
    }
    const double pieces = std::ceil(std::sqrt(error / tolerance));
    return pieces >= 8.0 || !std::isfinite(pieces) ? 8 : std::max(2, static_cast<int>(pieces));
}

// The same for an angle between neighbouring normals.
int PiecesForTurn(double cosine, double cosLimit, double limit) {
    if (!(cosine < cosLimit)) {
        return 1;
    }
    const double turn = std::acos(std::fmax(-1.0, std::fmin(1.0, cosine)));
    const double pieces = std::ceil(turn / limit * 1.05);
    return pieces >= 8.0 || !std::isfinite(pieces) ? 8 : std::max(2, static_cast<int>(pieces));
}

void Need(std::vector<int>& marks, std::size_t i, int pieces) { marks[i] = std::max(marks[i], pieces); }

// The pieces, as a real number, that bring an error to the tolerance; below
// one where the interval could be longer.
double DemandFor(double error, double tolerance) {
    const double demand = std::sqrt(std::fabs(error) / tolerance);
    return std::isfinite(demand) ? demand : 1e6;
}

double DemandForTurn(double cosine, double limit) {
    return std::acos(std::fmax(-1.0, std::fmin(1.0, cosine))) / limit * 1.05;
}

void Want(std::vector<double>& demands, std::size_t i, double demand) {
    demands[i] = std::max(demands[i], demand);
}

class Grid {
public:
    Grid(const RkgSurface& surface, double tolerance, double angle)
        : surface(surface), tolerance(tolerance), angle(angle), cosAngle(std::cos(angle)) {}

    std::vector<double> us;
    std::vector<double> vs;
    // Set when some evaluation failed or gave no finite point.
    bool damaged = false;

    // The pieces each column and row would need to hold the chord height
    // and angle, as real numbers (below one where it could be longer), as
    // the last Check found them.
    std::vector<double> demandU;
    std::vector<double> demandV;

    // Marks the columns and rows to split; false when none.
    bool Check(std::vector<int>& columns, std::vector<int>& rows) {
        const std::size_t nu = us.size();
        const std::size_t nv = vs.size();
        Evaluate();
        columns.assign(nu - 1, 1);
        rows.assign(nv - 1, 1);
        demandU.assign(nu - 1, 0.0);
        demandV.assign(nv - 1, 0.0);
        eu.assign((nu - 1) * nv, Vec());
        ev.assign(nu * (nv - 1), Vec());
        for (std::size_t i = 0; i + 1 < nu; ++i) {
            for (std::size_t j = 0; j < nv; ++j) {
                const Vec e = Sub(At(Point2((us[i] + us[i + 1]) / 2.0, vs[j])), Mid(P(i, j), P(i + 1, j)));
                eu[i * nv + j] = e;
                const double across = Across(e, i, j, i + 1, j);
                Need(columns, i, std::max(PiecesFor(across, tolerance), Turn(i, j, i + 1, j)));
                Want(demandU, i, std::max(DemandFor(across, tolerance), TurnDemand(i, j, i + 1, j)));
            }
        }
        for (std::size_t i = 0; i < nu; ++i) {
            for (std::size_t j = 0; j + 1 < nv; ++j) {
                const Vec e = Sub(At(Point2(us[i], (vs[j] + vs[j + 1]) / 2.0)), Mid(P(i, j), P(i, j + 1)));
                ev[i * (nv - 1) + j] = e;
                const double across = Across(e, i, j, i, j + 1);
                Need(rows, j, std::max(PiecesFor(across, tolerance), Turn(i, j, i, j + 1)));
                Want(demandV, j, std::max(DemandFor(across, tolerance), TurnDemand(i, j, i, j + 1)));
            }
        }
        for (std::size_t i = 0; i + 1 < nu; ++i) {
            for (std::size_t j = 0; j + 1 < nv; ++j) {
                CheckCell(i, j, columns, rows);
            }
        }
        return std::any_of(columns.begin(), columns.end(), [](int n) { return n > 1; }) ||
               std::any_of(rows.begin(), rows.end(), [](int n) { return n > 1; });
    }

    const Vec& P(std::size_t i, std::size_t j) const { return points[i * vs.size() + j]; }
    // The unit normal at node (i, j), zero where the surface has none.
    Vec N(std::size_t i, std::size_t j) const {
        const std::size_t k = i * vs.size() + j;
        return hasNormal[k] != 0 ? normals[k] : Vec();
    }

private:
    const RkgSurface& surface;
    double tolerance;
    double angle;
    double cosAngle;
    std::vector<Vec> points;
    std::vector<Vec> normals;
    std::vector<char> hasNormal;
    std::vector<Vec> eu;
    std::vector<Vec> ev;

    Vec At(const Point2& uv) {
        Point3 p;
        if (surface.EvaluatePoint(uv, p) != 0) {
            damaged = true;
            return Vec();
        }
        const Vec v = Of(p);
        if (!Finite(v)) {
            damaged = true;
            return Vec();
        }
        return v;
    }

    void Evaluate() {
        const std::size_t nv = vs.size();
        points.assign(us.size() * nv, Vec());
        normals.assign(us.size() * nv, Vec());
        hasNormal.assign(us.size() * nv, 0);
        for (std::size_t i = 0; i < us.size(); ++i) {
            for (std::size_t j = 0; j < nv; ++j) {
                Point3 grid[4];
                if (surface.Evaluate(Point2(us[i], vs[j]), 1, nullptr, 1, grid) != 0 || !Finite(Of(grid[0]))) {
                    damaged = true;
                    continue;
                }
                points[i * nv + j] = Of(grid[0]);
                // grid[2] is d/du, grid[1] d/dv.
                const Vec du = Of(grid[2]);
                const Vec dv = Of(grid[1]);
                const Vec n{du.y * dv.z - du.z * dv.y, du.z * dv.x - du.x * dv.z, du.x * dv.y - du.y * dv.x};
                const double l = Length(n);
                if (l > 1e-12 * (Length(du) * Length(dv)) && std::isfinite(l) && l > 0.0) {
                    normals[i * nv + j] = Vec{n.x / l, n.y / l, n.z / l};
                    hasNormal[i * nv + j] = 1;
                }
            }
        }
    }

    // The part of an error across the surface, along the mean normal of two
    // nodes: a chord that only slides along a curved parametrisation (a flat
    // disk's diagonal) leaves the surface by nothing. The whole error where a
    // node has no normal.
    double Across(const Vec& e, std::size_t i0, std::size_t j0, std::size_t i1, std::size_t j1) const {
        const std::size_t a = i0 * vs.size() + j0;
        const std::size_t b = i1 * vs.size() + j1;
        if (hasNormal[a] == 0 || hasNormal[b] == 0) {
            return Length(e);
        }
        const Vec n = Add(normals[a], normals[b]);
        const double l = Length(n);
        return l > 1e-6 ? std::fabs(Dot(e, n)) / l : Length(e);
    }

    // The pieces that keep the normals of two neighbouring nodes within the
    // angle; a node without normal (a pole) asks for none.
    int Turn(std::size_t i0, std::size_t j0, std::size_t i1, std::size_t j1) const {
        const std::size_t a = i0 * vs.size() + j0;
        const std::size_t b = i1 * vs.size() + j1;
        if (hasNormal[a] == 0 || hasNormal[b] == 0) {
            return 1;
        }
        return PiecesForTurn(Dot(normals[a], normals[b]), cosAngle, angle);
    }

    double TurnDemand(std::size_t i0, std::size_t j0, std::size_t i1, std::size_t j1) const {
        const std::size_t a = i0 * vs.size() + j0;
        const std::size_t b = i1 * vs.size() + j1;
        if (hasNormal[a] == 0 || hasNormal[b] == 0) {
            return 0.0;
        }
        return DemandForTurn(Dot(normals[a], normals[b]), angle);
    }

    void CheckCell(std::size_t i, std::size_t j, std::vector<int>& columns, std::vector<int>& rows) {
        const std::size_t nv = vs.size();
        const Vec& p00 = P(i, j);
        const Vec& p10 = P(i + 1, j);
        const Vec& p01 = P(i, j + 1);
        const Vec& p11 = P(i + 1, j + 1);
        const Vec c = At(Point2((us[i] + us[i + 1]) / 2.0, (vs[j] + vs[j + 1]) / 2.0));
        const Vec d1 = Sub(c, Mid(p00, p11));
        const Vec d2 = Sub(c, Mid(p10, p01));
        const Vec& bottom = eu[i * nv + j];
        const Vec& top = eu[i * nv + j + 1];
        const Vec& left = ev[i * (nv - 1) + j];
        const Vec& right = ev[(i + 1) * (nv - 1) + j];
        // Every error along the cell's mean normal, signed so that the
        // centroid estimates add them; the whole length without one.
        Vec n;
        for (const std::size_t k : {i * nv + j, (i + 1) * nv + j, i * nv + j + 1, (i + 1) * nv + j + 1}) {
            if (hasNormal[k] != 0) {
                n = Add(n, normals[k]);
            }
        }
        const double ln = Length(n);
        const bool oriented = ln > 1e-6;
        const auto along = [&](const Vec& e) { return oriented ? Dot(e, n) / ln : Length(e); };
        const double sd1 = along(d1);
        const double sd2 = along(d2);
        const double sb = along(bottom);
        const double st = along(top);
        const double sl = along(left);
        const double sr = along(right);
        // A centroid whose estimate comes near the tolerance is evaluated:
        // the estimate holds for a quadratic patch only.
        const Point2 uv00(us[i], vs[j]);
        const Point2 uv10(us[i + 1], vs[j]);
        const Point2 uv01(us[i], vs[j + 1]);
        const Point2 uv11(us[i + 1], vs[j + 1]);
        const auto centroid = [&](double estimate, const Point2& a, const Point2& b, const Point2& c, const Vec& pa,
                                  const Vec& pb, const Vec& pc) {
            if (estimate <= kExactCentroidFrom * tolerance) {
                return estimate;
            }
            const Vec mean{(pa.x + pb.x + pc.x) / 3.0, (pa.y + pb.y + pc.y) / 3.0, (pa.z + pb.z + pc.z) / 3.0};
            const Vec e = Sub(At(Point2((a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0)), mean);
            return std::fabs(along(e));
        };
        const double worst = std::max(
            {std::fabs(sd1), std::fabs(sd2), centroid(CentroidError(sb, sr, sd1), uv00, uv10, uv11, p00, p10, p11),
             centroid(CentroidError(sl, st, sd1), uv00, uv11, uv01, p00, p11, p01),
             centroid(CentroidError(sb, sl, sd2), uv00, uv10, uv01, p00, p10, p01),
             centroid(CentroidError(sr, st, sd2), uv10, uv11, uv01, p10, p11, p01)});
        // Split the direction that bends the more; a cell that only twists
        // (straight sides, sagging diagonals) across its longer side.
        const double bendU = std::max(std::fabs(sb), std::fabs(st));
        const double bendV = std::max(std::fabs(sl), std::fabs(sr));
        const double lengthU = Length(Sub(p10, p00)) + Length(Sub(p11, p01));
        const double lengthV = Length(Sub(p01, p00)) + Length(Sub(p11, p10));
        const double u = bendU + 1e-3 * tolerance * lengthU / std::max(lengthU + lengthV, 1e-300);
        const double v = bendV + 1e-3 * tolerance * lengthV / std::max(lengthU + lengthV, 1e-300);
        const double demand = DemandFor(worst, tolerance);
        const bool alongU = u >= 2.0 * v || (bendU + bendV < 0.25 * worst && lengthU >= 2.0 * lengthV);
        const bool alongV = !alongU && (v >= 2.0 * u || (bendU + bendV < 0.25 * worst && lengthV >= 2.0 * lengthU));
        if (alongU) {
            Want(demandU, i, demand);
        } else if (alongV) {
            Want(demandV, j, demand);
        } else {
            Want(demandU, i, std::sqrt(demand));
            Want(demandV, j, std::sqrt(demand));
        }
        if (worst <= tolerance) {
            return;
        }
        const int pieces = PiecesFor(worst, tolerance);
        if (alongU) {
            Need(columns, i, pieces);
        } else if (alongV) {
            Need(rows, j, pieces);
        } else {
            // Both directions share the error: each cut by the square root
            // of the pieces a single direction would need.
            const int each = std::max(2, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(pieces)))));
            Need(columns, i, each);
            Need(rows, j, each);
        }
    }
};

// The lines placed afresh over each span between fixed lines (the box's ends
// and the surface's knots, which stay): as many pieces as the span's summed
// demand needs, each taking an even share of it, an old interval's demand
// spread evenly along it. The direction then has about as many lines as its
// worst parts need rather than a whole multiple of what it had.
std::vector<double> Place(const std::vector<double>& lines, const std::vector<double>& demands,
                          const std::vector<double>& fixed) {
    std::vector<double> out{lines.front()};
    // Lines closer than this would be one in the stripes' float UVs.
    const double apart = kSameLine * (lines.back() - lines.front());
    std::size_t start = 0;
    for (std::size_t end = 1; end < lines.size(); ++end) {
        if (end + 1 < lines.size() && !std::binary_search(fixed.begin(), fixed.end(), lines[end])) {
            continue;
        }
        double total = 0.0;
        for (std::size_t i = start; i < end; ++i) {
            total += std::max(demands[i], kLeastDemand);
        }
        total *= kDemandMargin;
        const double pieces = std::max(1.0, std::ceil(total - 1e-9));
        const double share = total / pieces;
        // Walk the old intervals, cutting where the summed demand reaches
        // each next share.
        double reached = 0.0;
        std::size_t i = start;
        for (int k = 1; k < static_cast<int>(pieces); ++k) {
            const double target = share * k;
            while (i + 1 < end && reached + std::max(demands[i], kLeastDemand) * kDemandMargin < target) {
                reached += std::max(demands[i], kLeastDemand) * kDemandMargin;
                ++i;
            }
            const double weight = std::max(demands[i], kLeastDemand) * kDemandMargin;
            const double f = std::clamp((target - reached) / weight, 0.0, 1.0);
            const double t = lines[i] + (lines[i + 1] - lines[i]) * f;
            if (t > out.back() + apart && t < lines[end] - apart) {
                out.push_back(t);
            }
        }
        out.push_back(lines[end]);
        start = end;
    }
    return out;
}

// The lines a split adds.
std::size_t Added(const std::vector<int>& pieces) {
    std::size_t added = 0;
    for (const int n : pieces) {
        added += static_cast<std::size_t>(n - 1);
    }
    return added;
}


}  // namespace

bool FillsByAdaptiveGrid(const RkgSurface& surface) {
    return !(surface.IsOfType(RkgTypePlane) || surface.IsOfType(RkgTypeCylinder) || surface.IsOfType(RkgTypeCone) ||
             surface.IsOfType(RkgTypeSphere) || surface.IsOfType(RkgTypeTorus) || IsBlendAlongSpine(surface));
}

// Whether a loop has three neighbouring entries on the line of constant `at`
// in the direction (u for 1): a seam edge it samples. The two corners of a
// cut along a seam are no such edge.
bool LoopsSampleAlong(RkSolidFaceTessData& tessData, std::uint8_t direction, double at, double tolerance) {
    const RkgArray<RkArrayOfStripes>& loops = tessData.GetLoopStripes();
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkgArray<RkgCountedPtr<RkStripe>>& stripes = loops.data[l].stripes;
        for (std::uint32_t k = 0; k < stripes.size; ++k) {
            const RkStripe* stripe = stripes.data[k].GetPointer();
            std::uint32_t run = 0;
            for (std::uint32_t e = 0; stripe != nullptr && e < stripe->uvs.size; ++e) {
                const UVFloatPair& uv = stripe->uvs.data[e];
                run = std::fabs((direction == 1 ? uv.u : uv.v) - at) <= tolerance ? run + 1 : 0;
                if (run >= 3) {
                    return true;
                }
            }
        }
    }
    return false;
}

bool KeepsSeamLines(const RkgSurface& surface, const Box2& box, std::uint8_t direction, RkSolidFaceTessData& tessData) {
    const double granularity = GetTessGranularity() != nullptr ? *GetTessGranularity() : 0.0;
    const Box2 domain = surface.GetDomain();
    const double lo = direction == 1 ? box.min.x : box.min.y;
    const double hi = direction == 1 ? box.max.x : box.max.y;
    const double dlo = direction == 1 ? domain.min.x : domain.min.y;
    const double dhi = direction == 1 ? domain.max.x : domain.max.y;
    // The box comes from the loops' float UVs.
    if (!(std::fabs((hi - lo) - (dhi - dlo)) <= 1e-6 * std::fmax(1.0, std::fabs(dhi - dlo))) ||
        IsSurfaceClosedOnBox(surface, domain, direction, granularity) == 0) {
        return false;
    }
    const double tolerance = 1e-6 * (hi - lo);
    return !LoopsSampleAlong(tessData, direction, lo, tolerance) &&
           !LoopsSampleAlong(tessData, direction, hi, tolerance);
}

std::int32_t palvex::detail::PlaceAdaptiveGrid(const RkgSurface& surface, const Box2& box,
                                               const RkGraphicParameters& parameters, AdaptiveGridLines& out) {
    const double h = parameters.ChordHeight;
    const double angle = parameters.Angle * kPi / 180.0;
    if (!(h > 0.0) || !(angle > 0.0) || !std::isfinite(h)) {
        return -1;
    }
    if (!(box.max.x > box.min.x) || !(box.max.y > box.min.y)) {
        return -1;
    }
    std::vector<double> uKnots;
    std::vector<double> vKnots;
    SurfaceKnots(surface, uKnots, vKnots);
    int firstU = kFirstCells;
    int firstV = kFirstCells;
    FirstCells(surface, box, parameters, firstU, firstV);
    Grid grid(surface, kCellShare * h, std::min(angle, kPi / 2.0));
    grid.us = FirstLines(box.min.x, box.max.x, firstU, uKnots);
    grid.vs = FirstLines(box.min.y, box.max.y, firstV, vKnots);
    // The lines no placing moves: the box's ends and the knots inside.
    std::vector<double> fixedU = FirstLines(box.min.x, box.max.x, 1, uKnots);
    std::vector<double> fixedV = FirstLines(box.min.y, box.max.y, 1, vKnots);
    std::vector<int> columns;
    std::vector<int> rows;
    bool held = false;
    const std::size_t leastU = grid.us.size();
    const std::size_t leastV = grid.vs.size();
    // The last grid that held while a placing with fewer points is tried.
    std::vector<double> heldUs;
    std::vector<double> heldVs;
    for (int round = 0; round < kMaxRounds; ++round) {
        if (!grid.Check(columns, rows)) {
            held = true;
            if (grid.damaged || round >= kPlacingRounds) {
                break;
            }
            // A grid that holds is placed afresh where its cells have room
            // to spare, and only when that takes fewer points; never with
            // fewer lines than a direction started with (a flat disk's
            // turning lines keep its centre's triangles apart).
            std::vector<double> us = Place(grid.us, grid.demandU, fixedU);
            std::vector<double> vs = Place(grid.vs, grid.demandV, fixedV);
            if (us.size() < leastU) {
                us = grid.us;
            }
            if (vs.size() < leastV) {
                vs = grid.vs;
            }
            if (us.size() * vs.size() >= grid.us.size() * grid.vs.size()) {
                break;
            }
            heldUs = grid.us;
            heldVs = grid.vs;
            grid.us.swap(us);
            grid.vs.swap(vs);
            continue;
        }
        held = false;
        if (grid.damaged) {
            break;
        }
        if (!heldUs.empty()) {
            // The fewer points did not hold: back to the grid that did, its
            // points evaluated again.
            grid.us.swap(heldUs);
            grid.vs.swap(heldVs);
            held = !grid.Check(columns, rows);
            break;
        }
        if (round < kPlacingRounds) {
            std::vector<double> us = Place(grid.us, grid.demandU, fixedU);
            std::vector<double> vs = Place(grid.vs, grid.demandV, fixedV);
            if (us.size() <= kMaxLines && vs.size() <= kMaxLines && (us != grid.us || vs != grid.vs)) {
                grid.us.swap(us);
                grid.vs.swap(vs);
                continue;
            }
        }
        // A direction at its line limit is split no further: the finest
        // grid the limit allows, flagged below.
        const bool uFull = grid.us.size() + Added(columns) > kMaxLines;
        const bool vFull = grid.vs.size() + Added(rows) > kMaxLines;
        if (uFull) {
            columns.assign(columns.size(), 1);
        }
        if (vFull) {
            rows.assign(rows.size(), 1);
        }
        if (Added(columns) + Added(rows) == 0) {
            break;
        }
        Split(grid.us, columns);
        Split(grid.vs, rows);
        if (round + 1 == kMaxRounds) {
            // The last split's points are evaluated, whether or not they
            // hold.
            held = !grid.Check(columns, rows);
        }
    }
    out.held = held;
    out.damaged = grid.damaged;
    out.points.clear();
    out.normals.clear();
    if (!out.damaged) {
        out.points.reserve(grid.us.size() * grid.vs.size());
        out.normals.reserve(grid.us.size() * grid.vs.size());
        for (std::size_t i = 0; i < grid.us.size(); ++i) {
            for (std::size_t j = 0; j < grid.vs.size(); ++j) {
                const Vec& p = grid.P(i, j);
                const Vec n = grid.N(i, j);
                out.points.emplace_back(p.x, p.y, p.z);
                out.normals.emplace_back(n.x, n.y, n.z);
            }
        }
    }
    out.us.swap(grid.us);
    out.vs.swap(grid.vs);
    return 0;
}

namespace {

// A first-line segment may reach this share of the length at which its
// triangle's circle takes in the next line's points.
constexpr double kBandReach = 0.9;
constexpr int kFitRounds = 4;
constexpr int kMostFitPieces = 8;
// The deepest line past the first that a band's triangles are followed to.
constexpr std::size_t kFitDepth = 3;
// The share of the chord height a crossing triangle may take: its figures
// are taken at parametric midpoints along the surface normal there.
constexpr double kCrossShare = 0.92;
// A loop entry within this share of the box's width of a side lies on it
// (the entries' UVs are floats).
constexpr double kOnBoxSide = 1e-5;

struct LoopEntry {
    Point2 uv;
    Point3 xyz;
};

// The grid's lines and points seen from one direction: `across` the lines
// parallel to the sides of that direction, `along` the lines that cut them.
class BandFit {
public:
    BandFit(const RkgSurface& surface, const palvex::detail::AdaptiveGridLines& lines, bool constantU, double tolerance)
        : surface(surface),
          lines(lines),
          constantU(constantU),
          tolerance(tolerance),
          across(constantU ? lines.us : lines.vs),
          along(constantU ? lines.vs : lines.us) {}

    bool failed = false;

    // The pieces each interval of `along` needs so that the triangles
    // between each side's loop entries and the grid keep within the chord
    // height where those entries are denser than the first line: a
    // first-line segment at least as long as twice the band's width (scaled
    // as the triangulation scales) has its triangle's circle take in the next
    // line's points, and the triangles from the entries between its ends
    // then cross the first line and span two steps of the grid. Those
    // triangles are measured, from the entry nearest the segment's middle to
    // each pair of neighbouring points on the lines it can reach; where one
    // leaves the surface the interval is cut until none can cross.
    void Pieces(double scaleAcross, double scaleAlong, const std::vector<LoopEntry>& entries, double slack,
                std::vector<int>& pieces) {
        const std::size_t na = across.size();
        const std::size_t nb = along.size();
        // A first line with one segment at least between inner points, and
        // a second line after it.
        if (na < 4 || nb < 4) {
            return;
        }
        std::vector<const LoopEntry*> onSide;
        for (const bool high : {false, true}) {
            // The line m steps in from the side.
            const auto line = [&](std::size_t m) { return high ? na - 1 - m : m; };
            const double at = across[line(0)];
            onSide.clear();
            for (const LoopEntry& e : entries) {
                if (std::fabs(Across(e.uv) - at) <= slack) {
                    onSide.push_back(&e);
                }
            }
            if (onSide.empty()) {
                continue;
            }
            std::sort(onSide.begin(), onSide.end(),
                      [this](const LoopEntry* a, const LoopEntry* b) { return Along(a->uv) < Along(b->uv); });
            // The segments between the first line's inner points: its ends
            // meet the corners, whose triangles the other sides bound.
            for (std::size_t j = 1; j + 2 < nb; ++j) {
                const double length = (along[j + 1] - along[j]) * scaleAlong;
                const auto inside = std::upper_bound(onSide.begin(), onSide.end(), along[j] + slack,
                                                     [this](double v, const LoopEntry* e) { return v < Along(e->uv); });
                if (inside == onSide.end() || !(Along((*inside)->uv) < along[j + 1] - slack)) {
                    continue;
                }
                // The entry nearest the middle is the apex of the segment's
                // triangle.
                const double middle = (along[j] + along[j + 1]) / 2.0;
                auto nearest = std::lower_bound(onSide.begin(), onSide.end(), middle,
                                                [this](const LoopEntry* e, double v) { return Along(e->uv) < v; });
                if (nearest == onSide.end() || (nearest != onSide.begin() && middle - Along((*(nearest - 1))->uv) <
                                                                                 Along((*nearest)->uv) - middle)) {
                    --nearest;
                }
                const LoopEntry& apex = **nearest;
                double worst = 0.0;
                double bound = 0.0;
                for (std::size_t m = 1; m <= kFitDepth && m + 1 < na - 1 && !failed; ++m) {
                    // The band's width to line m and that line's next step.
                    const double width = std::fabs(across[line(m)] - at) * scaleAcross;
                    const double next = std::fabs(across[line(m + 1)] - across[line(m)]) * scaleAcross;
                    const double reach = kBandReach * 2.0 * std::sqrt(width * width + width * next);
                    if (m == 1) {
                        bound = reach;
                    }
                    if (!(length > reach)) {
                        break;
                    }
                    const std::size_t a = line(m);
                    const std::size_t b = line(m + 1);
                    worst = std::max(
                        {worst, Sag(apex, a, j, b, j), Sag(apex, a, j + 1, b, j + 1), Sag(apex, b, j, b, j + 1)});
                }
                if (worst > tolerance && bound > 0.0) {
                    const double wanted = std::ceil(length / bound);
                    pieces[j] =
                        std::max(pieces[j], wanted >= kMostFitPieces ? kMostFitPieces : static_cast<int>(wanted));
                }
            }
        }
    }

private:
    const RkgSurface& surface;
    const palvex::detail::AdaptiveGridLines& lines;
    bool constantU;
    double tolerance;
    const std::vector<double>& across;
    const std::vector<double>& along;

    double Across(const Point2& uv) const { return constantU ? uv.x : uv.y; }
    double Along(const Point2& uv) const { return constantU ? uv.y : uv.x; }

    // Node (a, b) of the direction's lines: a across, b along.
    LoopEntry Node(std::size_t a, std::size_t b) const {
        const std::size_t i = constantU ? a : b;
        const std::size_t j = constantU ? b : a;
        const std::size_t k = i * lines.vs.size() + j;
        LoopEntry e;
        e.uv = Point2(lines.us[i], lines.vs[j]);
        e.xyz = lines.packed.empty() ? lines.points[k]
                                     : Point3(lines.packed[3 * k], lines.packed[3 * k + 1], lines.packed[3 * k + 2]);
        return e;
    }

    // The largest distance along the surface's normal of the centroid and
    // edge midpoints of the triangle of the entry and two nodes from the
    // surface at their parameters.
    double Sag(const LoopEntry& apex, std::size_t a0, std::size_t b0, std::size_t a1, std::size_t b1) {
        const LoopEntry t[3] = {apex, Node(a0, b0), Node(a1, b1)};
        double worst = 0.0;
        for (int k = 0; k < 4; ++k) {
            Point2 uv;
            Vec chord;
            if (k < 3) {
                const LoopEntry& p = t[k];
                const LoopEntry& q = t[(k + 1) % 3];
                uv = Point2((p.uv.x + q.uv.x) / 2.0, (p.uv.y + q.uv.y) / 2.0);
                chord = Mid(Of(p.xyz), Of(q.xyz));
            } else {
                uv = Point2((t[0].uv.x + t[1].uv.x + t[2].uv.x) / 3.0, (t[0].uv.y + t[1].uv.y + t[2].uv.y) / 3.0);
                const Vec sum = Add(Add(Of(t[0].xyz), Of(t[1].xyz)), Of(t[2].xyz));
                chord = Vec{sum.x / 3.0, sum.y / 3.0, sum.z / 3.0};
            }
            // grid[2] is d/du, grid[1] d/dv.
            Point3 grid[4];
            if (surface.Evaluate(uv, 1, nullptr, 1, grid) != 0 || !Finite(Of(grid[0]))) {
                failed = true;
                return 0.0;
            }
            const Vec e = Sub(Of(grid[0]), chord);
            const Vec du = Of(grid[2]);
            const Vec dv = Of(grid[1]);
            const Vec n{du.y * dv.z - du.z * dv.y, du.z * dv.x - du.x * dv.z, du.x * dv.y - du.y * dv.x};
            const double l = Length(n);
            worst = std::max(
                worst, l > 1e-12 * Length(du) * Length(dv) && std::isfinite(l) ? std::fabs(Dot(e, n)) / l : Length(e));
        }
        return worst;
    }
};

// The lines with each interval cut into its pieces, and for each new line
// the old one it is (or -1).
std::vector<double> SplitLines(const std::vector<double>& lines, const std::vector<int>& pieces,
                               std::vector<std::ptrdiff_t>& from) {
    std::vector<double> out;
    from.clear();
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        out.push_back(lines[i]);
        from.push_back(static_cast<std::ptrdiff_t>(i));
        for (int k = 1; k < pieces[i]; ++k) {
            out.push_back(lines[i] + (lines[i + 1] - lines[i]) * k / pieces[i]);
            from.push_back(-1);
        }
    }
    out.push_back(lines.back());
    from.push_back(static_cast<std::ptrdiff_t>(lines.size() - 1));
    return out;
}

}  // namespace

std::int32_t palvex::detail::FitAdaptiveGridToLoops(const RkgSurface& surface, RkSolidFaceTessData& tessData,
                                                    double chordHeight, AdaptiveGridLines& lines) {
    if (lines.damaged || lines.us.size() < 4 || lines.vs.size() < 4 || !tessData.pool || !(chordHeight > 0.0)) {
        return 0;
    }
    const bool packed = !lines.packed.empty();
    if (packed ? lines.packed.size() != 3 * lines.us.size() * lines.vs.size()
               : lines.points.size() != lines.us.size() * lines.vs.size()) {
        return 0;
    }
    const RkPoolOfPoints& pool = *tessData.pool;
    std::vector<LoopEntry> entries;
    const RkgArray<RkArrayOfStripes>& loops = tessData.GetLoopStripes();
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        for (std::uint32_t s = 0; s < loops.data[l].stripes.size; ++s) {
            const RkStripe* stripe = loops.data[l].stripes.data[s].GetPointer();
            for (std::uint32_t k = 0; stripe != nullptr && k < stripe->uvs.size && k < stripe->pointIndices.size; ++k) {
                const std::uint32_t index = stripe->pointIndices.data[k];
                if (index + 2 >= pool.Coordinates.size) {
                    continue;
                }
                const float* c = pool.Coordinates.data + index;
                entries.push_back(
                    LoopEntry{Point2(stripe->uvs.data[k].u, stripe->uvs.data[k].v), Point3(c[0], c[1], c[2])});
            }
        }
    }
    const double du = lines.us.back() - lines.us.front();
    const double dv = lines.vs.back() - lines.vs.front();
    const double slack = kOnBoxSide * std::max(du, dv);
    std::int32_t added = 0;
    for (int round = 0;; ++round) {
        const std::size_t nu = lines.us.size();
        const std::size_t nv = lines.vs.size();
        // The triangulation's u scale against v: the mean cell square.
        const double ratio = (dv / static_cast<double>(nv - 1)) / (du / static_cast<double>(nu - 1));
        if (!(ratio > 0.0) || !std::isfinite(ratio)) {
            return added;
        }
        std::vector<int> columns(nu - 1, 1);
        std::vector<int> rows(nv - 1, 1);
        // The sides of constant u have first lines of constant u, their
        // segments along v; and the other way round.
        BandFit byU(surface, lines, true, kCrossShare * chordHeight);
        byU.Pieces(ratio, 1.0, entries, slack, rows);
        BandFit byV(surface, lines, false, kCrossShare * chordHeight);
        byV.Pieces(1.0, ratio, entries, slack, columns);
        if (byU.failed || byV.failed) {
            lines.damaged = true;
            return -1;
        }
        const std::size_t more = Added(columns) + Added(rows);
        if (more == 0) {
            return added;
        }
        // Triangles still beyond the chord height that no more lines mend.
        if (round == kFitRounds || nu + Added(columns) > kMaxLines || nv + Added(rows) > kMaxLines) {
            lines.held = false;
            return added;
        }
        std::vector<std::ptrdiff_t> fromU;
        std::vector<std::ptrdiff_t> fromV;
        std::vector<double> us = SplitLines(lines.us, columns, fromU);
        std::vector<double> vs = SplitLines(lines.vs, rows, fromV);
        std::vector<float> newPacked;
        std::vector<Point3> newPoints;
        std::vector<Point3> newNormals;
        if (packed) {
            newPacked.resize(3 * us.size() * vs.size());
        } else {
            newPoints.resize(us.size() * vs.size());
            newNormals.resize(us.size() * vs.size());
        }
        for (std::size_t i = 0; i < us.size(); ++i) {
            for (std::size_t j = 0; j < vs.size(); ++j) {
                const std::size_t k = i * vs.size() + j;
                if (fromU[i] >= 0 && fromV[j] >= 0) {
                    const std::size_t old =
                        static_cast<std::size_t>(fromU[i]) * nv + static_cast<std::size_t>(fromV[j]);
                    if (packed) {
                        std::copy_n(lines.packed.begin() + static_cast<std::ptrdiff_t>(3 * old), 3,
                                    newPacked.begin() + static_cast<std::ptrdiff_t>(3 * k));
                    } else {
                        newPoints[k] = lines.points[old];
                        newNormals[k] = lines.normals[old];
                    }
                    continue;
                }
                // grid[2] is d/du, grid[1] d/dv.
                Point3 grid[4];
                if (surface.Evaluate(Point2(us[i], vs[j]), 1, nullptr, 1, grid) != 0 || !Finite(Of(grid[0]))) {
                    lines.damaged = true;
                    return -1;
                }
                if (packed) {
                    newPacked[3 * k] = static_cast<float>(grid[0].x);
                    newPacked[3 * k + 1] = static_cast<float>(grid[0].y);
                    newPacked[3 * k + 2] = static_cast<float>(grid[0].z);
                    continue;
                }
                newPoints[k] = grid[0];
                const Vec a = Of(grid[2]);
                const Vec b = Of(grid[1]);
                const Vec n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
                const double l = Length(n);
                if (l > 1e-12 * (Length(a) * Length(b)) && std::isfinite(l) && l > 0.0) {
                    newNormals[k] = Point3(n.x / l, n.y / l, n.z / l);
                }
            }
        }
        lines.us.swap(us);
        lines.vs.swap(vs);
        if (packed) {
            lines.packed.swap(newPacked);
        } else {
            lines.points.swap(newPoints);
            lines.normals.swap(newNormals);
        }
        added += static_cast<std::int32_t>(more);
    }
}

namespace {

struct KeptGrid {
    const RkgSurface* surface = nullptr;
    Box2 box;
    double chordHeight = 0.0;
    double angle = 0.0;
    palvex::detail::AdaptiveGridLines lines;
};

// The grids the band check placed for the fill pass of the same run, by
// face data.
std::unordered_map<const RkSolidFaceTessData*, KeptGrid>& KeptGrids() {
    static std::unordered_map<const RkSolidFaceTessData*, KeptGrid> kept;
    return kept;
}

bool SameBox(const Box2& a, const Box2& b) {
    return a.min.x == b.min.x && a.min.y == b.min.y && a.max.x == b.max.x && a.max.y == b.max.y;
}

}  // namespace

void palvex::detail::PackAdaptiveGrid(AdaptiveGridLines& lines) {
    if (lines.points.empty()) {
        return;
    }
    lines.packed.resize(3 * lines.points.size());
    for (std::size_t k = 0; k < lines.points.size(); ++k) {
        lines.packed[3 * k] = static_cast<float>(lines.points[k].x);
        lines.packed[3 * k + 1] = static_cast<float>(lines.points[k].y);
        lines.packed[3 * k + 2] = static_cast<float>(lines.points[k].z);
    }
    std::vector<Point3>().swap(lines.points);
    std::vector<Point3>().swap(lines.normals);
}

void palvex::detail::KeepAdaptiveGrid(const RkSolidFaceTessData& face, const RkgSurface& surface, const Box2& box,
                                      const RkGraphicParameters& parameters, AdaptiveGridLines&& lines) {
    KeptGrid& kept = KeptGrids()[&face];
    kept.surface = &surface;
    kept.box = box;
    kept.chordHeight = parameters.ChordHeight;
    kept.angle = parameters.Angle;
    kept.lines = std::move(lines);
    PackAdaptiveGrid(kept.lines);
}

void palvex::detail::ForgetAdaptiveGrids() {
    std::unordered_map<const RkSolidFaceTessData*, KeptGrid>().swap(KeptGrids());
}

std::int32_t FillAdaptiveGrid(const RkgSurface& surface, const Box2& box, const RkGraphicParameters& parameters,
                              RkSolidFaceTessData& tessData) {
    if (!tessData.pool) {
        return -1;
    }
    palvex::detail::AdaptiveGridLines grid;
    bool found = false;
    auto& kept = KeptGrids();
    if (const auto entry = kept.find(&tessData); entry != kept.end()) {
        const KeptGrid& k = entry->second;
        if (k.surface == &surface && SameBox(k.box, box) && k.chordHeight == parameters.ChordHeight &&
            k.angle == parameters.Angle) {
            grid = std::move(entry->second.lines);
            found = true;
        }
        kept.erase(entry);
    }
    if (!found) {
        if (const std::int32_t status = palvex::detail::PlaceAdaptiveGrid(surface, box, parameters, grid);
            status != 0) {
            return status;
        }
    }
    (void)palvex::detail::FitAdaptiveGridToLoops(surface, tessData, parameters.ChordHeight, grid);
    if (!grid.held || grid.damaged) {
        tessData.coarserThanChordHeight = 1;
    }
    // Points of a surface that failed somewhere are not to be trusted: the
    // loops alone mesh the face, flagged.
    if (grid.damaged) {
        return 0;
    }
    const std::size_t nu = grid.us.size();
    const std::size_t nv = grid.vs.size();
    // One stripe per line of the direction with fewer inner lines.
    const bool alongV = nu <= nv;
    const std::size_t outer = alongV ? nu : nv;
    const std::size_t inner = alongV ? nv : nu;
    const bool seamU = KeepsSeamLines(surface, box, 1, tessData);
    const bool seamV = KeepsSeamLines(surface, box, 0, tessData);
    const std::size_t outerBorder = (alongV ? seamU : seamV) ? 0 : 1;
    const std::size_t innerBorder = (alongV ? seamV : seamU) ? 0 : 1;
    RkArrayOfStripes lines;
    for (std::size_t a = outerBorder; a + outerBorder < outer; ++a) {
        RkgCountedPtr<RkStripe> stripe(new RkStripe);
        stripe->Reserve(static_cast<std::uint32_t>(inner));
        for (std::size_t b = innerBorder; b + innerBorder < inner; ++b) {
            const std::size_t i = alongV ? a : b;
            const std::size_t j = alongV ? b : a;
            const std::size_t k = i * nv + j;
            const Point3 point = grid.points.empty()
                                     ? Point3(grid.packed[3 * k], grid.packed[3 * k + 1], grid.packed[3 * k + 2])
                                     : grid.points[k];
            AddPointToTessBox(point);
            AddNewPointToStripe(*stripe, point,
                                UVFloatPair{static_cast<float>(grid.us[i]), static_cast<float>(grid.vs[j])},
                                *tessData.pool);
        }
        if (stripe->pointIndices.size != 0) {
            lines.stripes.Append(stripe);
        }
    }
    if (lines.stripes.size != 0) {
        tessData.fillStripes.Append(lines);
    }
    const auto cellsU = static_cast<std::uint16_t>(std::min<std::size_t>(nu - 1, 0xFFFE));
    const auto cellsV = static_cast<std::uint16_t>(std::min<std::size_t>(nv - 1, 0xFFFE));
    tessData.gridCountU = std::max(tessData.gridCountU, cellsU);
    tessData.gridCountV = std::max(tessData.gridCountV, cellsV);
    return 0;
}
