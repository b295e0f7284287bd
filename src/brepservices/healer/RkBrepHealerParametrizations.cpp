// Folding a surface's affine maps into the face data, so that UV
// coordinates of the face are the surface's own parameters.

#include <algorithm>
#include <cmath>

#include "brepservices/healer/RkBrepHealer.h"
#include "brepservices/healer/RkHealerSteps.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgParam.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"

namespace {

// Removes the affine map u' = a u + b from surfaces that carry one, while the shape stays where it
// is. RemoveParametrizations walks the body and passes faces on such a surface to FoldFace. That
// reads the old map, puts an identity in its place, and then carries the face's UV domain and its
// coedges' UV curves over by the old a and b. Mapped and Folded supply the new ranges and maps,
// and Mapped uses this bound as its limit on both sides.
constexpr double kBound = 12345.0;

std::uint8_t Inverted(std::uint8_t orientation) {
    return orientation == 1 ? 0 : orientation == 0 ? 1 : orientation;
}

// [a lo + b, a hi + b] in order, clamped to the library's bounds.
Interval Mapped(const Interval& range, double a, double b) {
    // A negative a reverses the range: [0, 3] with a = -2 and b = 1 gives 1 and -5, which the swap
    // turns into [-5, 1].
    double lo = a * range.min + b;
    double hi = a * range.max + b;
    if (lo > hi) {
        std::swap(lo, hi);
    }
    return Interval(std::max(lo, -kBound), std::min(hi, kBound));
}

// The identity map over the range, of the old map's kind: an angle stays an
// angle, a periodic map stays periodic with its length scaled as the map
// scales it.
RkgParam1d Folded(const RkgParam1d& old, const Interval& range) {
    if (old.IsOfType(RkgTypeAngleParam1d)) {
        return RkgAngleParam1d(range);
    }
    if (old.IsPeriodic()) {
        // The size of the coefficient keeps the period positive: a period of 3 under a coefficient
        // of -2 becomes 6.
        return RkgPeriodicParam1d(range, 1.0, 0.0, std::fabs(old.GetCoefficient()) * old.GetPeriod());
    }
    return RkgParam1d(range);
}

void FoldFace(RkShell& shell, std::uint32_t index, RkFace& face, RkgParamSurface& surface) {
    const RkgParam2d& param = surface.GetParametrization();
    // a and b are copies, because they are still needed for the domain and the curves after
    // SetParams has replaced the map.
    const Point2 a = param.GetCoefficients();
    const Point2 b = param.GetOffsets();
    if (a.x == 0.0 || a.y == 0.0) {
        return;  // no map to fold: every point of the face is one point
    }
    Box2 faceDomain;
    // Read while the old map is in force, since a domain of the face's own is given in the old
    // parameters.
    face.GetUVDomain(faceDomain);
    const bool ownDomain = !face.IsUVDomainDefault();
    Box2 domain;
    surface.GetDomain(domain);
    const Interval u = Mapped(Interval(domain.min.x, domain.max.x), a.x, b.x);
    const Interval v = Mapped(Interval(domain.min.y, domain.max.y), a.y, b.y);
    const RkgParam1d newU = Folded(param.GetUParametrization(), u);
    const RkgParam1d newV = Folded(param.GetVParametrization(), v);
    surface.EditParametrization().SetParams(newU, newV);
    Box2 newDomain;
    surface.GetDomain(newDomain);
    if (ownDomain) {
        // A face on part of its surface keeps its part.
        const Interval fu = Mapped(Interval(faceDomain.min.x, faceDomain.max.x), a.x, b.x);
        const Interval fv = Mapped(Interval(faceDomain.min.y, faceDomain.max.y), a.y, b.y);
        newDomain = Box2(Point2(fu.min, fv.min), Point2(fu.max, fv.max));
    }
    (void)face.SetUVDomain(newDomain);

    RkgAxis2Placement placement;
    (void)placement.Initialize(Point3(b.x, b.y, 0.0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    // Scale and shift together must give the same a u + b as Mapped. With a = (2, -1) and b = (1,
    // 0) the point (3, 4) goes to (7, -4).
    const Point3 scale(a.x, a.y, 1.0);
    // One negative coefficient reflects the UV plane, which reverses both the loops' direction and
    // the surface normal, so loop and face senses are inverted together. Two negatives amount to a
    // half turn and change neither.
    const bool mirrored = a.x * a.y < 0.0;
    for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
        RkLoop& loop = palvex::detail::NonNull(face.Loops().data[l].GetPointer());
        if (mirrored) {
            loop.SetOrientationWithSurface(Inverted(loop.GetOrientationWithSurface()));
        }
        for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
            RkCoEdge& coedge = palvex::detail::NonNull(loop.CoEdges().data[k].GetPointer());
            if (coedge.CurveUV().IsNull()) {
                continue;
            }
            if (coedge.CurveUV()->GetReferenceCount() > 1) {
                // Another coedge's curve must not follow this face's map.
                RkgCountedPtr<RkgCurve> own;
                if (coedge.CurveUV()->Clone(own) != 0 || own.IsNull()) {
                    continue;
                }
                coedge.SetCurveUV(own.GetPointer());
            }
            (void)coedge.CurveUV()->Transform(placement, &scale);
        }
    }
    if (mirrored) {
        (void)shell.SetFace(static_cast<std::int32_t>(index), shell.Faces().data[index],
                            Inverted(shell.FaceOrientations().data[index]));
    }
}

}  // namespace

// FoldFace edits the surface in place, so two faces must not share one here: the second would find
// an identity map and leave its UV curves in the old parameters. A non-zero status from the first
// call returns before any folding.
std::int32_t RkBrepHealer::RemoveParametrizations(RkBrepData& data) {
    RkTopoContext* context = nullptr;
    if (const std::int32_t status = palvex::detail::SoleContextOwningGeometry(data, context); status != 0) {
        return status;
    }
    const RkBrepData::ConnexList& connexes = data.Connexes();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex::ShellList& shells = palvex::detail::NonNull(connexes.data[c].GetPointer()).Shells();
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            RkShell& shell = palvex::detail::NonNull(shells.data[s].GetPointer());
            for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
                RkFace* face = shell.Faces().data[f].GetPointer();
                RkgSurface* surface = face != nullptr ? face->Surface().GetPointer() : nullptr;
                // A face without a surface, or on one of another type, has no map to fold; passing
                // it over is not an error.
                if (surface == nullptr || !surface->IsOfType(RkgTypeParamSurface)) {
                    continue;
                }
                auto* mapped = dynamic_cast<RkgParamSurface*>(surface);
                if (mapped != nullptr) {
                    FoldFace(shell, f, *face, *mapped);
                }
            }
        }
    }
    return 0;
}
