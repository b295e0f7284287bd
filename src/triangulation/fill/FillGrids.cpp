#include "triangulation/fill/FillGrids.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "base/util/RoundToInt.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/fill/FillAdaptiveGrid.h"
#include "triangulation/stripes/StripePoints.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kMaxLines = 1000.0;
constexpr double kTinyRadius = 1e-12;

// The smallest of 4, 8, 16, ... that is at least n.
double DoubledCount(double n) {
    double count = 4.0;
    while (count < n) {
        count *= 2.0;
    }
    return count;
}

// The grid lines a count allows: at most 1000.
std::int32_t CappedCount(double count) { return count < kMaxLines ? RoundToInt(count) : 1000; }

// The step over the lines actually used, so the last line lands on the high
// side even when the count was capped.
double CappedStep(double range, double count) { return range / (count < kMaxLines ? count : kMaxLines); }

double Extent(double lo, double hi) { return hi > lo ? hi - lo : 0.0; }

double AngleInRadians(const RkGraphicParameters& parameters) { return parameters.Angle * kPi / 180.0; }

// The angle of an arc of radius r whose sagitta is the chord height.
double ArcAngle(double chordHeight, double r) {
    const double cosine = 1.0 - chordHeight / r;
    return 2.0 * ClampedAcos(cosine);
}

// The full-turn lengths of the two directions in the caller's parameters;
// false unless both are finite and positive.
bool Spans(const RkgSurface& surface, double& lu, double& lv) {
    if (!surface.IsOfType(RkgTypeParamSurface)) {
        return false;
    }
    const RkgParam2d& map = static_cast<const RkgParamSurface&>(surface).GetParametrization();
    lu = map.GetUMapping().GetSpan();
    lv = map.GetVMapping().GetSpan();
    return std::isfinite(lu) && lu > 0.0 && std::isfinite(lv) && lv > 0.0;
}

// The steps one direction needs for the range at the limit angle; false when
// no grid can reach it.
bool NeededSteps(double range, double span, double angle, double& needed) {
    if (!(angle > 0.0)) {
        return false;
    }
    needed = ((range * kTwoPi) / span) / angle;
    return std::isfinite(needed);
}

struct GridAxis {
    double lo = 0.0;
    double step = 0.0;
    std::int32_t first = 0;
    std::int32_t last = 0;
    // The lines' own values, in place of lo + i step.
    const std::vector<double>* values = nullptr;

    double At(std::int32_t i) const {
        return values != nullptr ? (*values)[static_cast<std::size_t>(i)] : lo + i * step;
    }
};

// Loop samples nearer than this share of a step to the last line through one
// take no line.
constexpr double kThinning = 0.7;

// The smallest whole count of at least n, at least one.
double WholeCount(double n) { return std::fmax(1.0, std::ceil(n - 1e-9)); }

// The other parameter of each loop entry on the box side of constant u = at
// (direction 1) or v = at (0), when a loop runs along that side (three
// neighbouring entries on it) and samples it more coarsely than the grid's
// step somewhere in [lo, hi]. A loop at least as fine as the grid needs no
// line through its samples: the triangles joining it to the first line
// inside then reach across no more than a cell, and lines forced through a
// fine loop's samples would crowd the whole grid with rows the chord height
// does not ask for.
void SideSamples(RkSolidFaceTessData& tessData, std::uint8_t direction, double at, double tolerance, double lo,
                 double hi, double step, std::vector<double>& out) {
    if (!LoopsSampleAlong(tessData, direction, at, tolerance)) {
        return;
    }
    std::vector<double> side;
    const RkgArray<RkArrayOfStripes>& loops = tessData.GetLoopStripes();
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkgArray<RkgCountedPtr<RkStripe>>& stripes = loops.data[l].stripes;
        for (std::uint32_t k = 0; k < stripes.size; ++k) {
            const RkStripe* stripe = stripes.data[k].GetPointer();
            for (std::uint32_t e = 0; stripe != nullptr && e < stripe->uvs.size; ++e) {
                const UVFloatPair& uv = stripe->uvs.data[e];
                if (std::fabs((direction == 1 ? uv.u : uv.v) - at) <= tolerance) {
                    side.push_back(direction == 1 ? uv.v : uv.u);
                }
            }
        }
    }
    side.push_back(lo);
    side.push_back(hi);
    std::sort(side.begin(), side.end());
    double widest = 0.0;
    for (std::size_t k = 1; k < side.size(); ++k) {
        if (side[k - 1] >= lo && side[k] <= hi) {
            widest = std::fmax(widest, side[k] - side[k - 1]);
        }
    }
    // The loops' UVs are floats.
    if (widest > step * (1.0 + 1e-5)) {
        out.insert(out.end(), side.begin(), side.end());
    }
}

// The lines of [lo, hi], no two more than (hi - lo) / count apart: through
// the loops' samples on the sides they run along, so that the cells there
// meet the loop's own points, each gap between samples cut evenly; even
// lines where there are none. Past the line limit, even lines at the limit.
std::vector<double> LinesThrough(double lo, double hi, double count, std::vector<double> through) {
    const double same = 1e-9 * (hi - lo);
    through.push_back(lo);
    through.push_back(hi);
    std::sort(through.begin(), through.end());
    // A sample closer than most of a step to the last line kept is passed
    // over: a loop sampled more finely than the grid needs keeps every line
    // on one of its samples without a line at each.
    const double step = (hi - lo) / count;
    std::vector<double> kept;
    for (const double t : through) {
        if (t >= lo && t <= hi && (kept.empty() || (t - kept.back() > same && t - kept.back() >= kThinning * step))) {
            kept.push_back(t);
        }
    }
    if (hi - kept.back() < kThinning * step && kept.size() > 1) {
        kept.pop_back();
    }
    kept.push_back(hi);
    std::vector<double> lines{lo};
    for (std::size_t k = 1; k < kept.size(); ++k) {
        const double gap = kept[k] - kept[k - 1];
        const double pieces = WholeCount(gap / step);
        for (double i = 1.0; i < pieces; i += 1.0) {
            lines.push_back(kept[k - 1] + gap * i / pieces);
        }
        lines.push_back(kept[k]);
    }
    if (lines.size() > static_cast<std::size_t>(kMaxLines) + 1) {
        lines.resize(static_cast<std::size_t>(kMaxLines) + 1);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            lines[i] = lo + (hi - lo) * static_cast<double>(i) / kMaxLines;
        }
    }
    return lines;
}

constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;

// A border line of constant v that the surface collapses to one point (a
// sphere's pole). All its grid points take one pool index, the loop's point
// there when the face has one: separate points would be joined by the
// triangulation only through triangles that are flat in 3D, leaving the
// mesh open around the pole.
struct PoleLine {
    bool collapsed = false;
    std::uint32_t index = kNoIndex;
};

// Rounding of the evaluation and of the pool's floats, against the size of
// the surface.
double CoincidenceTolerance(double radius, const Point3& p) {
    const double magnitude = std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z)));
    return 1e-9 * radius + 2.0 * FLT_EPSILON * magnitude;
}

// The nearest point of the face's loops to p within the tolerance, as a pool
// index; kNoIndex when none is that close.
std::uint32_t FindLoopPoint(RkSolidFaceTessData& tessData, const Point3& p, double tolerance) {
    const RkgArray<float>& xyz = tessData.pool->Coordinates;
    std::uint32_t best = kNoIndex;
    double bestDistance = tolerance;
    for (const RkgArray<RkArrayOfStripes>* loops : {&tessData.loopStripes, &tessData.GetLoopStripes()}) {
        for (std::uint32_t l = 0; l < loops->size; ++l) {
            const RkgArray<RkgCountedPtr<RkStripe>>& stripes = loops->data[l].stripes;
            for (std::uint32_t k = 0; k < stripes.size; ++k) {
                const RkStripe* stripe = stripes.data[k].GetPointer();
                for (std::uint32_t e = 0; stripe != nullptr && e < stripe->pointIndices.size; ++e) {
                    const std::uint32_t index = stripe->pointIndices.data[e];
                    if (static_cast<std::uint64_t>(index) + 2 >= xyz.size) {
                        continue;
                    }
                    const double d = std::fmax(std::fabs(xyz.data[index] - p.x),
                                               std::fmax(std::fabs(xyz.data[index + 1] - p.y),
                                                         std::fabs(xyz.data[index + 2] - p.z)));
                    if (d <= bestDistance) {
                        best = index;
                        bestDistance = d;
                    }
                }
            }
        }
    }
    return best;
}

// Whether the line of constant v collapses over [ulo, uhi]: its ends and
// middle are one point within the tolerance. On failure the status.
std::int32_t ProbePoleLine(const RkgSurface& surface, double radius, double ulo, double uhi, double v,
                           RkSolidFaceTessData& tessData, PoleLine& line) {
    Point3 p[3];
    const double us[3] = {ulo, (ulo + uhi) / 2.0, uhi};
    for (int k = 0; k < 3; ++k) {
        if (const std::int32_t status = surface.EvaluatePoint(Point2(us[k], v), p[k]); status != 0) {
            return status;
        }
    }
    const double tolerance = CoincidenceTolerance(radius, p[0]);
    line.collapsed = Point3Distance(p[0], p[1]) <= tolerance && Point3Distance(p[0], p[2]) <= tolerance;
    if (line.collapsed) {
        line.index = FindLoopPoint(tessData, p[0], tolerance);
    }
    return 0;
}

// One stripe per line of constant u (alongV) or of constant v, the points
// evaluated at their UVs and added to the box of evaluated points. Points on
// the border lines v = v.first and v = v.last take the pole's index when
// that line collapses. Stripes that get no entries are not kept.
std::int32_t AppendGridLines(const RkgSurface& surface, RkPoolOfPoints& pool, const GridAxis& u, const GridAxis& v,
                             bool alongV, RkArrayOfStripes& out, PoleLine* lowPole = nullptr,
                             PoleLine* highPole = nullptr) {
    const GridAxis& outer = alongV ? u : v;
    const GridAxis& inner = alongV ? v : u;
    for (std::int32_t a = outer.first; a <= outer.last; ++a) {
        RkgCountedPtr<RkStripe> stripe(new RkStripe);
        if (inner.last >= inner.first) {
            stripe->Reserve(static_cast<std::uint32_t>(inner.last - inner.first + 1));
        }
        for (std::int32_t b = inner.first; b <= inner.last; ++b) {
            const std::int32_t i = alongV ? a : b;
            const std::int32_t j = alongV ? b : a;
            const Point2 uv(u.At(i), v.At(j));
            Point3 point;
            if (const std::int32_t status = surface.EvaluatePoint(uv, point); status != 0) {
                return status;
            }
            AddPointToTessBox(point);
            const UVFloatPair at{static_cast<float>(uv.x), static_cast<float>(uv.y)};
            PoleLine* pole = j == v.first ? lowPole : j == v.last ? highPole : nullptr;
            if (pole == nullptr || !pole->collapsed) {
                AddNewPointToStripe(*stripe, point, at, pool);
            } else if (pole->index == kNoIndex) {
                pole->index = AddNewPointToStripe(*stripe, point, at, pool);
            } else {
                stripe->pointIndices.Append(pole->index);
                stripe->uvs.Append(at);
            }
        }
        if (stripe->pointIndices.size != 0) {
            out.stripes.Append(stripe);
        }
    }
    return 0;
}

void AppendIfFilled(RkSolidFaceTessData& tessData, const RkArrayOfStripes& lines) {
    if (lines.stripes.size != 0) {
        tessData.fillStripes.Append(lines);
    }
}

}  // namespace

std::int32_t FillCylinderGrid(const RkgSurface& surface, const Interval& U, const Interval& V,
                              const RkGraphicParameters& parameters, RkSolidFaceTessData& tessData) {
    const double a = AngleInRadians(parameters);
    const double r = std::fabs(surface.GetDefiningValue(0));
    double lu = 0.0;
    double lv = 0.0;
    if (!tessData.pool || !(r > 0.0) || !std::isfinite(r) || !Spans(surface, lu, lv)) {
        return -1;
    }
    const double du = Extent(U.min, U.max);
    const double dv = Extent(V.min, V.max);
    // The turning direction is u unless the parameters are swapped.
    const bool swapped = surface.IsUVSwapped();
    const double turn = swapped ? dv : du;
    const double axial = swapped ? du : dv;
    const double span = swapped ? lv : lu;
    const double scale = std::fabs(span - kTwoPi) < 1e-12 ? 180.0 / kPi : 1.0;
    double needed = 0.0;
    if (!NeededSteps(turn, span, a, needed)) {
        return -1;
    }
    const double turnCount = DoubledCount(needed);
    const double arc = (r * turn * kTwoPi) / span;
    double axialCount = std::floor(turnCount * (axial / arc));
    if (!std::isfinite(axialCount)) {
        return -1;
    }
    axialCount = axialCount < 1.0 ? 1.0 : axialCount;
    if (axialCount <= turnCount) {
        tessData.gridCountU = swapped ? 1 : 1000;
        tessData.gridCountV = swapped ? 1000 : 1;
    } else {
        (swapped ? tessData.gridCountU : tessData.gridCountV) =
            static_cast<std::uint16_t>(RoundToInt(scale * axial / arc));
    }
    const double nu = swapped ? axialCount : turnCount;
    const double nv = swapped ? turnCount : axialCount;
    const std::int32_t cu = CappedCount(nu);
    const std::int32_t cv = CappedCount(nv);
    // Past the line limit the grid is coarser than asked.
    if (nu > kMaxLines || nv > kMaxLines) {
        tessData.coarserThanChordHeight = 1;
    }
    const GridAxis u{U.min, CappedStep(du, nu), 1, cu - 1};
    const GridAxis v{V.min, CappedStep(dv, nv), 1, cv - 1};
    RkArrayOfStripes lines;
    if (const std::int32_t status = AppendGridLines(surface, *tessData.pool, u, v, !(cu > nv), lines);
        status != 0) {
        return status;
    }
    AppendIfFilled(tessData, lines);
    return 0;
}

std::int32_t FillSphereGrid(const RkgSurface& surface, const Box2& box, const RkGraphicParameters& parameters,
                            RkSolidFaceTessData& tessData) {
    const double r = std::fabs(surface.GetDefiningValue(0));
    double lu = 0.0;
    double lv = 0.0;
    if (!tessData.pool || !(r > 0.0) || !std::isfinite(r) || !Spans(surface, lu, lv)) {
        return -1;
    }
    double a = AngleInRadians(parameters);
    if (!(a > 0.0)) {
        return -1;
    }
    // Half the chord height each way: a cell's centre sags by the sum.
    a = std::fmin(a, ArcAngle(parameters.ChordHeight / 2.0, r));
    const double du = Extent(box.min.x, box.max.x);
    const double dv = Extent(box.min.y, box.max.y);
    double neededU = 0.0;
    double neededV = 0.0;
    if (!NeededSteps(du, lu, a, neededU) || !NeededSteps(dv, lv, a, neededV)) {
        return -1;
    }
    // Whole counts of the needed steps.
    const double nu = WholeCount(neededU);
    const double nv = WholeCount(neededV);
    // Each pole is one pool point, shared with the loops that reach it.
    PoleLine low;
    PoleLine high;
    if (const std::int32_t status = ProbePoleLine(surface, r, box.min.x, box.max.x, box.min.y, tessData, low);
        status != 0) {
        return status;
    }
    if (const std::int32_t status = ProbePoleLine(surface, r, box.min.x, box.max.x, box.max.y, tessData, high);
        status != 0) {
        return status;
    }
    RkArrayOfStripes lines;
    // The pole line first: across the box at the middle of its u range, its
    // ends only at poles (elsewhere they lie on the loops).
    const GridAxis poleU{(box.min.x + box.max.x) / 2.0, 0.0, 0, 0};
    const GridAxis poleV{box.min.y, dv, low.collapsed ? 0 : 1, high.collapsed ? 1 : 0};
    if (const std::int32_t status =
            AppendGridLines(surface, *tessData.pool, poleU, poleV, true, lines, &low, &high);
        status != 0) {
        return status;
    }
    if (nu > kMaxLines || nv > kMaxLines) {
        tessData.coarserThanChordHeight = 1;
    }
    // Rows through the samples of loops along the sides of constant u (a
    // seam meridian), columns through those of loops along parallels (not
    // the poles), where such a loop is coarser than the grid: a grid line
    // between two of its samples would leave triangles there reaching across
    // more than a cell.
    std::vector<double> throughU;
    std::vector<double> throughV;
    const double countU = std::fmin(nu, kMaxLines);
    const double countV = std::fmin(nv, kMaxLines);
    if (!low.collapsed) {
        SideSamples(tessData, 0, box.min.y, 1e-6 * dv, box.min.x, box.max.x, du / countU, throughU);
    }
    if (!high.collapsed) {
        SideSamples(tessData, 0, box.max.y, 1e-6 * dv, box.min.x, box.max.x, du / countU, throughU);
    }
    SideSamples(tessData, 1, box.min.x, 1e-6 * du, box.min.y, box.max.y, dv / countV, throughV);
    SideSamples(tessData, 1, box.max.x, 1e-6 * du, box.min.y, box.max.y, dv / countV, throughV);
    const std::vector<double> us = LinesThrough(box.min.x, box.max.x, countU, throughU);
    const std::vector<double> vs = LinesThrough(box.min.y, box.max.y, countV, throughV);
    // The border lines only where no loop lies on them (the triangulation
    // would pull grid points between a loop's samples onto its chords, off
    // the surface); a pole line is kept, its points being the pole.
    const std::int32_t borderU = KeepsSeamLines(surface, box, 1, tessData) ? 0 : 1;
    const auto lastU = static_cast<std::int32_t>(us.size()) - 1;
    const auto lastV = static_cast<std::int32_t>(vs.size()) - 1;
    const GridAxis u{box.min.x, 0.0, borderU, lastU - borderU, &us};
    const GridAxis v{box.min.y, 0.0, low.collapsed ? 0 : 1, lastV - (high.collapsed ? 0 : 1), &vs};
    if (const std::int32_t status =
            AppendGridLines(surface, *tessData.pool, u, v, us.size() <= vs.size(), lines, &low, &high);
        status != 0) {
        return status;
    }
    tessData.gridCountU = 1;
    tessData.gridCountV = 1;
    AppendIfFilled(tessData, lines);
    return 0;
}

std::int32_t FillTorusGrid(const RkgSurface& surface, const Box2& box, const std::uint8_t* addToU,
                           const RkGraphicParameters& parameters, RkSolidFaceTessData& tessData) {
    double lu = 0.0;
    double lv = 0.0;
    if (!tessData.pool || !Spans(surface, lu, lv)) {
        return -1;
    }
    // Each direction is limited by the largest circle it runs along: the
    // tube's for v, and for u the outer equator, of the axis radius plus the
    // tube's; by the axis radius alone the outer lines would sag past the
    // chord height (exchanged with swapped parameters).
    const double tube = std::fabs(surface.GetDefiningValue(1));
    const double around = std::fabs(surface.GetDefiningValue(0)) + tube;
    const bool swapped = surface.IsUVSwapped();
    const double ru = swapped ? tube : around;
    const double rv = swapped ? around : tube;
    const double du = Extent(box.min.x, box.max.x);
    const double dv = Extent(box.min.y, box.max.y);
    auto direction = [&](double radius, double range, double span, double& count, std::int32_t& shown) {
        double a = AngleInRadians(parameters);
        if (!(a > 0.0)) {
            return false;
        }
        // Half the chord height each way: a cell's centre sags by the sum.
        if (radius >= kTinyRadius) {
            a = std::fmin(a, ArcAngle(parameters.ChordHeight / 2.0, radius));
        }
        double needed = 0.0;
        if (!NeededSteps(range, span, a, needed)) {
            return false;
        }
        count = WholeCount(needed);
        shown = RoundToInt(count);
        return true;
    };
    double nu = 0.0;
    double nv = 0.0;
    std::int32_t countU = 0;
    std::int32_t countV = 0;
    if (!direction(ru, du, lu, nu, countU) || !direction(rv, dv, lv, nv, countV)) {
        return -1;
    }
    if (nu > kMaxLines || nv > kMaxLines) {
        tessData.coarserThanChordHeight = 1;
    }
    // The border lines only where no loop lies on them: grid points between
    // a loop's samples would fall on its segments.
    const std::int32_t borderU = KeepsSeamLines(surface, box, 1, tessData) ? 0 : 1;
    const std::int32_t borderV = KeepsSeamLines(surface, box, 0, tessData) ? 0 : 1;
    // Lines through the samples of loops running along the box's sides, as
    // for the sphere.
    std::vector<double> throughU;
    std::vector<double> throughV;
    const double linesU = std::fmin(nu, kMaxLines);
    const double linesV = std::fmin(nv, kMaxLines);
    SideSamples(tessData, 0, box.min.y, 1e-6 * dv, box.min.x, box.max.x, du / linesU, throughU);
    SideSamples(tessData, 0, box.max.y, 1e-6 * dv, box.min.x, box.max.x, du / linesU, throughU);
    SideSamples(tessData, 1, box.min.x, 1e-6 * du, box.min.y, box.max.y, dv / linesV, throughV);
    SideSamples(tessData, 1, box.max.x, 1e-6 * du, box.min.y, box.max.y, dv / linesV, throughV);
    const std::vector<double> us = LinesThrough(box.min.x, box.max.x, linesU, throughU);
    const std::vector<double> vs = LinesThrough(box.min.y, box.max.y, linesV, throughV);
    const auto lastU = static_cast<std::int32_t>(us.size()) - 1;
    const auto lastV = static_cast<std::int32_t>(vs.size()) - 1;
    const GridAxis u{box.min.x, 0.0, borderU, lastU - borderU, &us};
    const GridAxis v{box.min.y, 0.0, borderV, lastV - borderV, &vs};
    RkArrayOfStripes lines;
    if (const std::int32_t status = AppendGridLines(surface, *tessData.pool, u, v, us.size() <= vs.size(), lines);
        status != 0) {
        return status;
    }
    if (addToU != nullptr && *addToU != 0) {
        tessData.gridCountU = static_cast<std::uint16_t>(tessData.gridCountU + countU);
        tessData.gridCountV = static_cast<std::uint16_t>(countV);
    } else {
        tessData.gridCountU = static_cast<std::uint16_t>(countU);
        tessData.gridCountV = static_cast<std::uint16_t>(tessData.gridCountV + countV);
    }
    AppendIfFilled(tessData, lines);
    return 0;
}
