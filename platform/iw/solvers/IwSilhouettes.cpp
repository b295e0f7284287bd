// Silhouettes of toolkit surfaces: the walk over a sub-domain, the points
// kept, the lines fitted into curve and UV-curve pairs.

#include <cmath>
#include <vector>

#include "iw/geometry/IwSurface.h"
#include "iw/solvers/IwSilhouetteNumerics.h"

namespace {

bool Finite(const IwVector2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A walked line hugging one side of the box: the box's own border, which a
// split along it would not cut.
bool AlongBoundary(const std::vector<IwSilhouettePoint>& line, const IwExtent2d& box) {
    const double tu = 1e-6 * (1.0 + box.u.GetLength());
    const double tv = 1e-6 * (1.0 + box.v.GetLength());
    const auto all = [&](auto near) {
        for (const IwSilhouettePoint& p : line)
            if (!near(p.uv)) return false;
        return true;
    };
    return all([&](const IwVector2d& p) { return std::fabs(p.x - box.u.min) <= tu; }) ||
           all([&](const IwVector2d& p) { return std::fabs(p.x - box.u.max) <= tu; }) ||
           all([&](const IwVector2d& p) { return std::fabs(p.y - box.v.min) <= tv; }) ||
           all([&](const IwVector2d& p) { return std::fabs(p.y - box.v.max) <= tv; });
}

}  // namespace

std::uint32_t IwSurface::GetNextUVSubDomain(const IwVector2d& corner, const IwVector2d& direction, std::uint32_t,
                                            IwExtent2d& subDomain) const {
    const IwExtent2d natural = GetNaturalUVDomain();
    if (!Finite(corner) || !Finite(direction) || !natural.Contains(corner)) return 1007;
    subDomain = IwExtent2d{{corner.x, natural.u.max}, {corner.y, natural.v.max}};
    return 1000;
}

std::uint32_t IwSurface::CreateSilhouetteCurves(IwContext* context, const IwExtent2d& domain,
                                                const IwVector3d& viewDirection, std::uint32_t option,
                                                double tolerance, double angleTolerance, IwTA<IwCurve*>& curves,
                                                IwTA<IwCurve*>& uvCurves) const {
    if (context == nullptr) return 1006;
    const double length = viewDirection.Length();
    if (option != 0 || !(domain.u.min < domain.u.max) || !(domain.v.min < domain.v.max) ||
        !std::isfinite(domain.u.GetLength()) || !std::isfinite(domain.v.GetLength()) || !(length > 0.0) ||
        !std::isfinite(length) || !(tolerance > 0.0) || !(angleTolerance > 0.0))
        return 1007;
    const IwVector3d view{viewDirection.x / length, viewDirection.y / length, viewDirection.z / length};
    std::vector<std::vector<IwSilhouettePoint>> lines;
    if (const std::uint32_t s = IwWalkSilhouetteLines(*this, domain, view, lines); s != 1000) return s;
    const double limit = std::sin(angleTolerance);
    for (const std::vector<IwSilhouettePoint>& line : lines) {
        if (AlongBoundary(line, domain)) continue;
        std::vector<IwSilhouettePoint> kept;
        for (const IwSilhouettePoint& p : line) {
            IwVector3d normal{};
            // A point without a normal (a pole) cannot be judged: it stays.
            if (EvaluateNormal(p.uv, false, false, normal) == 1000) {
                const double n = normal.Length();
                if (n > 0.0 &&
                    std::fabs(normal.x * view.x + normal.y * view.y + normal.z * view.z) / n > limit)
                    continue;
            }
            kept.push_back(p);
        }
        if (kept.size() < 2) continue;
        IwCurve* curve = nullptr;
        IwCurve* uv = nullptr;
        const std::uint32_t s = IwFitSilhouetteLine(context, kept, tolerance, curve, uv);
        // A line shrunk to one point by the filter above is no line.
        if (s == 1007) continue;
        if (s != 1000) return s;
        curves.Add(curve);
        uvCurves.Add(uv);
    }
    return 1000;
}
