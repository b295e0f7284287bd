#include "triangulation/loops/EdgeBendSpacing.h"

#include <cmath>

#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkCoEdge.h"
#include "topology/RkLoop.h"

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
constexpr std::uint32_t kMaxInserted = 4096;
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

}  // namespace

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
    double spacing = SurfaceBendSpacing(surface, chordHeight);
    std::uint32_t walked = 0;
    for (const RkCoEdge* other = coedge.GetNeighbour(); other != nullptr && other != &coedge && walked < kMaxRing;
         other = other->GetNeighbour(), ++walked) {
        const RkLoop* loop = other->GetLoop();
        const RkgSurface* across = loop != nullptr ? loop->GetSurface() : nullptr;
        if (across == nullptr || across == &surface) {
            continue;
        }
        const double s = SurfaceBendSpacing(*across, chordHeight);
        if (s > 0.0 && (spacing <= 0.0 || s < spacing)) {
            spacing = s;
        }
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
