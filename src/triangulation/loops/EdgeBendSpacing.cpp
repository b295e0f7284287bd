#include "triangulation/loops/EdgeBendSpacing.h"

#include <cmath>
#include <unordered_set>

#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/TessSettings.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "triangulation/face/IsSurfaceClosedOnBox.h"
#include "triangulation/fill/FillBlendSections.h"

namespace {

constexpr int kProbes = 4;
// Share of the chord height the sag along an edge segment may take, at the
// largest curvature sampled anywhere on the surface. The face's grid lines
// end between the edge's samples, and the triangles joining them to the
// first line inside reach across a whole gap between samples: the samples
// stay closer than the grid's own step so those triangles are no longer
// than its cells.
constexpr double kEdgeShare = 0.4;
// A sphere's or torus's grid takes half the chord height each way; its edges
// sample as finely (a torus's at its tube's bend), so that the grid's lines
// can meet their samples.
constexpr double kSphereEdgeShare = 0.5;
// An edge with no other surface across it (a face's rims, the holes cut into
// it, its seam) takes the whole chord height: measured on free-form faces,
// its samples at the full sag keep every triangle within the bound.
constexpr double kOwnEdgeShare = 1.0;
constexpr std::uint32_t kMaxInserted = 4096;
// The spacing of a coarse side edge, as a share of its chord: a straight
// edge starts from four pieces. With two samples it would be projected onto
// each face from its middle found with no guess, and samples far apart make
// each projection from the last one slow to settle; both cost more than the
// few samples, which the band check would mostly add anyway.
constexpr double kSideEdgeShare = 0.251;
constexpr std::uint32_t kMaxRing = 64;
// Samples whose parameter reaches this carry none.
constexpr double kNoParameter = 12345.0;

bool HasOwnGrid(const RkgSurface& surface) {
    return surface.IsOfType(RkgTypePlane) || surface.IsOfType(RkgTypeCylinder) || surface.IsOfType(RkgTypeCone);
}

double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double Distance(const Point3& a, const Point3& b) {
    const Point3 d(b.x - a.x, b.y - a.y, b.z - a.z);
    return std::sqrt(Dot(d, d));
}

// The largest principal curvature at uv, 0 where the surface is singular.
double LargestCurvature(const RkgSurface& surface, const Point2& uv) {
    // Entry i 3 + j is d^(i+j) / du^i dv^j.
    Point3 g[9];
    if (surface.Evaluate(uv, 2, nullptr, 1, g) != 0) {
        return 0.0;
    }
    const Point3& su = g[3];
    const Point3& sv = g[1];
    const Point3 n(su.y * sv.z - su.z * sv.y, su.z * sv.x - su.x * sv.z, su.x * sv.y - su.y * sv.x);
    const double e = Dot(su, su);
    const double f = Dot(su, sv);
    const double gg = Dot(sv, sv);
    const double area = e * gg - f * f;
    const double length = std::sqrt(Dot(n, n));
    if (!(area > 1e-18 * e * gg) || !(length > 0.0) || !std::isfinite(area)) {
        return 0.0;
    }
    const double l = Dot(g[6], n) / length;
    const double m = Dot(g[4], n) / length;
    const double nn = Dot(g[2], n) / length;
    const double mean = (e * nn - 2.0 * f * m + gg * l) / (2.0 * area);
    const double gauss = (l * nn - m * m) / area;
    const double k = std::fabs(mean) + std::sqrt(std::fmax(mean * mean - gauss, 0.0));
    return std::isfinite(k) ? k : 0.0;
}

// Edges sampled by their own sag while the side edges are armed.
struct SideEdges {
    bool armed = false;
    bool adaptiveGridFace = false;
    std::unordered_set<const RkEdge*> coarse;
};

SideEdges& SideEdgeState() {
    static SideEdges state;
    return state;
}

// A surface whose fill is the adaptive grid, over a bounded domain that
// closes in neither direction.
bool HasAdaptiveGrid(const RkgSurface& surface, Box2& domain) {
    if (HasOwnGrid(surface) || surface.IsOfType(RkgTypeSphere) || surface.IsOfType(RkgTypeTorus) ||
        IsBlendAlongSpine(surface)) {
        return false;
    }
    domain = surface.GetDomain();
    const double du = domain.max.x - domain.min.x;
    const double dv = domain.max.y - domain.min.y;
    if (!(du > 0.0) || !(dv > 0.0) || !(du < 1e30) || !(dv < 1e30)) {
        return false;
    }
    const double granularity = GetTessGranularity() != nullptr ? *GetTessGranularity() : 0.0;
    return IsSurfaceClosedOnBox(surface, domain, 1, granularity) == 0 &&
           IsSurfaceClosedOnBox(surface, domain, 0, granularity) == 0;
}

// Whether the curve over the range runs from one corner of the surface's
// domain along a whole side to the next corner, within the tolerance.
bool RunsAlongWholeSide(const RkgCurve& curve, const Interval& range, const RkgSurface& surface, const Box2& domain,
                        double tolerance) {
    Point3 ends[2];
    if (curve.EvaluatePoint(range.min, nullptr, 1, ends[0]) != 0 ||
        curve.EvaluatePoint(range.max, nullptr, 1, ends[1]) != 0) {
        return false;
    }
    const Point2 corners[4] = {domain.min, Point2(domain.max.x, domain.min.y), domain.max,
                               Point2(domain.min.x, domain.max.y)};
    int at[2] = {-1, -1};
    for (int c = 0; c < 4; ++c) {
        Point3 q;
        if (surface.EvaluatePoint(corners[c], q) != 0) {
            return false;
        }
        for (int e = 0; e < 2; ++e) {
            if (at[e] < 0 && Distance(q, ends[e]) <= tolerance) {
                at[e] = c;
            }
        }
    }
    // Neighbouring corners only: a side, not a diagonal or a closed curve.
    if (at[0] < 0 || at[1] < 0 || (at[0] - at[1] + 4) % 4 == 0 || (at[0] - at[1] + 4) % 4 == 2) {
        return false;
    }
    const Point2& from = corners[at[0]];
    const Point2& to = corners[at[1]];
    const bool constantU = from.x == to.x;
    const double side = constantU ? from.x : from.y;
    const double width = constantU ? domain.max.x - domain.min.x : domain.max.y - domain.min.y;
    for (int k = 1; k < 4; ++k) {
        const double w = k / 4.0;
        Point3 p;
        if (curve.EvaluatePoint(range.min + (range.max - range.min) * w, nullptr, 1, p) != 0) {
            return false;
        }
        const Point2 guess(from.x + (to.x - from.x) * w, from.y + (to.y - from.y) * w);
        std::uint8_t found = 0;
        Point2 uv;
        double distance = 0.0;
        if (surface.ProjectPointFootFrom(domain, p, guess, nullptr, found, uv, distance) != 0 || found == 0 ||
            !(distance <= tolerance) || !(std::fabs((constantU ? uv.x : uv.y) - side) <= 1e-9 * width)) {
            return false;
        }
    }
    return true;
}

// An edge whose faces all have adaptive grids, each along a whole side of
// its surface's domain: the band check of the run can predict the
// triangles between its samples and each grid's first line.
bool IsSideEdge(const RkCoEdge& coedge, double chordHeight, double& length) {
    const RkEdge* const edge = coedge.Edge().GetPointer();
    const RkLoop* const own = coedge.GetLoop();
    Box2 ownDomain;
    // The face's own surface first: most edges of other kinds end here.
    if (edge == nullptr || own == nullptr || own->GetSurface() == nullptr ||
        !HasAdaptiveGrid(*own->GetSurface(), ownDomain)) {
        return false;
    }
    const RkgCountedPtr<RkgCurve> curve = coedge.Curve3d();
    if (curve.IsNull()) {
        return false;
    }
    Interval range;
    edge->GetInterval(range);
    if (!(range.max > range.min)) {
        range = curve->GetInterval();
    }
    if (!(range.max > range.min) || !std::isfinite(range.min) || !std::isfinite(range.max)) {
        return false;
    }
    const double tolerance = 1e-3 * chordHeight;
    Point3 ends[2];
    if (curve->EvaluatePoint(range.min, nullptr, 1, ends[0]) != 0 ||
        curve->EvaluatePoint(range.max, nullptr, 1, ends[1]) != 0) {
        return false;
    }
    length = Distance(ends[0], ends[1]);
    std::uint32_t faces = 0;
    const RkCoEdge* other = &coedge;
    do {
        const RkLoop* const loop = other->GetLoop();
        const RkgSurface* const surface = loop != nullptr ? loop->GetSurface() : nullptr;
        Box2 domain;
        if (surface == nullptr || other->Edge().GetPointer() != edge || !HasAdaptiveGrid(*surface, domain) ||
            !RunsAlongWholeSide(*curve, range, *surface, domain, tolerance)) {
            return false;
        }
        ++faces;
        other = other->GetNeighbour();
    } while (other != nullptr && other != &coedge && faces <= kMaxRing);
    // An edge of one face only keeps its spacing: nothing across it gains.
    return faces >= 2 && other == &coedge;
}

}  // namespace

void palvex::detail::ArmSideEdges(bool armed) {
    SideEdges& state = SideEdgeState();
    state.armed = armed;
    state.adaptiveGridFace = false;
    state.coarse.clear();
}

bool palvex::detail::IsCoarseSideEdge(const RkEdge* edge) {
    const SideEdges& state = SideEdgeState();
    return state.armed && edge != nullptr && state.coarse.count(edge) != 0;
}

bool palvex::detail::AnyCoarseSideEdge() {
    const SideEdges& state = SideEdgeState();
    return state.armed && !state.coarse.empty();
}

void palvex::detail::NoteAdaptiveGridFace() {
    SideEdges& state = SideEdgeState();
    state.adaptiveGridFace = state.adaptiveGridFace || state.armed;
}

bool palvex::detail::AnyAdaptiveGridFace() {
    const SideEdges& state = SideEdgeState();
    return state.armed && state.adaptiveGridFace;
}

double SurfaceBendSpacing(const RkgSurface& surface, double chordHeight) {
    if (!(chordHeight > 0.0) || HasOwnGrid(surface)) {
        return 0.0;
    }
    const Box2 domain = surface.GetDomain();
    const double du = domain.max.x - domain.min.x;
    const double dv = domain.max.y - domain.min.y;
    if (!(du > 0.0) || !(dv > 0.0) || !std::isfinite(du) || !std::isfinite(dv) || du > 1e30 || dv > 1e30) {
        return 0.0;
    }
    double bend = 0.0;
    for (int i = 0; i <= kProbes; ++i) {
        for (int j = 0; j <= kProbes; ++j) {
            const Point2 uv(domain.min.x + du * i / kProbes, domain.min.y + dv * j / kProbes);
            bend = std::fmax(bend, LargestCurvature(surface, uv));
        }
    }
    if (!(bend > 0.0)) {
        return 0.0;
    }
    // A chord of length c on a curvature k sags by k c^2 / 8.
    const double share =
        surface.IsOfType(RkgTypeSphere) || surface.IsOfType(RkgTypeTorus) ? kSphereEdgeShare : kEdgeShare;
    return std::sqrt(8.0 * share * chordHeight / bend);
}

double CoEdgeBendSpacing(const RkCoEdge& coedge, const RkgSurface& surface, double chordHeight) {
    SideEdges& sides = SideEdgeState();
    double length = 0.0;
    if (sides.armed && chordHeight > 0.0 && IsSideEdge(coedge, chordHeight, length)) {
        sides.coarse.insert(coedge.Edge().GetPointer());
        return kSideEdgeShare * length;
    }
    double spacing = SurfaceBendSpacing(surface, chordHeight);
    bool shared = false;
    std::uint32_t walked = 0;
    for (const RkCoEdge* other = coedge.GetNeighbour(); other != nullptr && other != &coedge && walked < kMaxRing;
         other = other->GetNeighbour(), ++walked) {
        const RkLoop* loop = other->GetLoop();
        const RkgSurface* across = loop != nullptr ? loop->GetSurface() : nullptr;
        if (across == nullptr || across == &surface) {
            continue;
        }
        shared = true;
        const double s = SurfaceBendSpacing(*across, chordHeight);
        if (s > 0.0 && (spacing <= 0.0 || s < spacing)) {
            spacing = s;
        }
    }
    if (!shared && spacing > 0.0 && !surface.IsOfType(RkgTypeSphere) && !surface.IsOfType(RkgTypeTorus)) {
        // Chords grow with the root of the share.
        spacing *= std::sqrt(kOwnEdgeShare / kEdgeShare);
    }
    return spacing;
}

std::int32_t LimitSampleSpacing(const RkgCurve* curve, const RkgSurface* surface, double spacing,
                                RkgArray<RkTessSamplePoint>& samples) {
    if (!(spacing > 0.0) || samples.size < 2 || (curve == nullptr && surface == nullptr)) {
        return 0;
    }
    RkgArray<RkTessSamplePoint> out;
    RkgArray<RkTessSamplePoint> gap;
    out.Reserve(samples.size);
    std::uint32_t inserted = 0;
    for (std::uint32_t k = 0; k < samples.size; ++k) {
        if (k > 0) {
            const RkTessSamplePoint& a = samples.data[k - 1];
            const RkTessSamplePoint& b = samples.data[k];
            const double d = Distance(a.point, b.point);
            const double pieces = std::ceil(d / spacing);
            const bool parametrised =
                curve != nullptr
                    ? std::fabs(a.parameter) < kNoParameter && std::fabs(b.parameter) < kNoParameter
                    : std::fabs(a.uv.x) < RkTessSamplePoint::kNoUV && std::fabs(b.uv.x) < RkTessSamplePoint::kNoUV;
            if (parametrised && pieces > 1.0 && std::isfinite(pieces) && inserted + pieces < kMaxInserted) {
                const auto count = static_cast<std::uint32_t>(pieces);
                gap.size = 0;
                bool between = true;
                for (std::uint32_t s = 1; s < count && between; ++s) {
                    const double t = a.parameter + (b.parameter - a.parameter) * s / count;
                    Point3 p;
                    if (curve == nullptr) {
                        const double w = static_cast<double>(s) / count;
                        p = Point3(a.uv.x + (b.uv.x - a.uv.x) * w, a.uv.y + (b.uv.y - a.uv.y) * w, 0.0);
                    } else if (const std::int32_t status = curve->EvaluatePoint(t, nullptr, 1, p); status != 0) {
                        return status;
                    }
                    RkTessSamplePoint added;
                    if (surface != nullptr) {
                        const Point2 uv(p.x, p.y);
                        Point3 q;
                        if (const std::int32_t status = surface->EvaluatePoint(uv, q); status != 0) {
                            return status;
                        }
                        added.Set(t, UVFloatPair{static_cast<float>(uv.x), static_cast<float>(uv.y)}, q,
                                  RkTessSamplePoint::kNoPoolIndex);
                    } else {
                        added.SetWithoutUV(t, p, RkTessSamplePoint::kNoPoolIndex);
                    }
                    between = Distance(added.point, a.point) <= d && Distance(added.point, b.point) <= d;
                    gap.Append(added);
                }
                if (between) {
                    for (std::uint32_t g = 0; g < gap.size; ++g) {
                        out.Append(gap.data[g]);
                    }
                    inserted += gap.size;
                }
            }
        }
        out.Append(samples.data[k]);
    }
    samples = out;
    return 0;
}
