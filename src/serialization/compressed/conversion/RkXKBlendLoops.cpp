// The u range a blend face's loops cover once every loop runs continuously
// in the parameter plane: the blend is approximated only there.

#include "serialization/compressed/conversion/RkXKBlendLoops.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

namespace {

constexpr std::int32_t kFailure = -1;
// A UV curve lies in the parameter plane.
constexpr double kFlatExtent = 1e-6;
constexpr std::uint32_t kPasses = 2;

struct Domain {
    Box2 box;
    double hu;
    double hv;
    double mu;
    double mv;
    bool closedU;
};

// The edge's 3D curve as a B-spline projected on the surface, when the
// projection gives exactly one UV curve.
std::int32_t ProjectEdgeCurve(const RkgSurface& surface, const RkCoEdge& coedge, RkgCountedPtr<RkgCurve>& out) {
    const RkgCountedPtr<RkgCurve> curve3d = coedge.Curve3d();
    if (curve3d.IsNull()) {
        return kFailure;
    }
    RkgApproximationParameters parameters;
    parameters.keepParameters = 0;
    parameters.tolerance = *GetXKTolerance();
    RkgCountedPtr<RkgCurve> converted;
    if (curve3d->ConvertToBSpline(nullptr, parameters, nullptr, converted) != 0 || converted.IsNull()) {
        return kFailure;
    }
    return palvex::detail::ProjectToOneUVCurve(surface, *converted, converted->GetInterval(), GetXKTolerance(), out);
}

std::int32_t CompleteUVCurves(const RkgSurface& surface, const RkLoop& loop) {
    for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
        RkCoEdge& coedge = palvex::detail::NonNull(loop.CoEdges().data[c].GetPointer());
        if (!coedge.CurveUV().IsNull()) {
            continue;
        }
        RkgCountedPtr<RkgCurve> uv;
        if (ProjectEdgeCurve(surface, coedge, uv) != 0) {
            return kFailure;
        }
        (void)coedge.SetCurveUVAndOrientation(uv.GetPointer(), coedge.GetOrientationWithLoop());
    }
    return 0;
}

// A failed evaluation leaves the point at (0, 0).
Point2 StartOf(const RkCoEdge& coedge) {
    Point2 p(0.0, 0.0);
    (void)coedge.EvaluateStartPoint(p);
    return p;
}

Point2 EndOf(const RkCoEdge& coedge) {
    Point2 p(0.0, 0.0);
    (void)coedge.EvaluateEndPoint(p);
    return p;
}

// One pass over the coedges from `first` on: a coedge starting more than
// half the u range away from where the one before it ends follows it by
// the difference. False when the loop's end then misses the domain or its
// start.
bool UnwrapPass(const std::vector<const RkCoEdge*>& coedges, const Domain& domain, std::uint32_t first,
                std::vector<std::uint8_t>& states, std::vector<double>& shifts) {
    const std::uint32_t n = static_cast<std::uint32_t>(coedges.size());
    std::fill(states.begin(), states.end(), 0);
    std::fill(shifts.begin(), shifts.end(), 0.0);
    auto shifted = [&](Point2 p, std::uint32_t k) {
        if (states[k] != 0) {
            p.x += shifts[k];
        }
        return p;
    };
    for (std::uint32_t k = first; k < n; ++k) {
        const std::uint32_t p = k == 0 ? n - 1 : k - 1;
        const Point2 e = shifted(EndOf(*coedges[p]), p);
        const Point2 s = StartOf(*coedges[k]);
        if (domain.closedU && std::fabs(s.x - e.x) > domain.hu) {
            states[k] = 1;
            shifts[k] = e.x - s.x;
        }
    }
    const Point2 end = shifted(EndOf(*coedges[n - 1]), n - 1);
    const Point2 start = shifted(StartOf(*coedges[0]), 0);
    const Box2& b = domain.box;
    return end.x >= b.min.x - domain.mu && end.x <= b.max.x + domain.mu && end.y >= b.min.y - domain.mv &&
           end.y <= b.max.y + domain.mv && std::fabs(start.y - end.y) <= domain.hv &&
           std::fabs(start.x - end.x) <= domain.hu;
}

// Moves the shifted UV curves and adds every curve's box to the UV box;
// -1 for a curve that leaves the parameter plane or cannot be measured.
std::int32_t ApplyShifts(const std::vector<const RkCoEdge*>& coedges, const std::vector<std::uint8_t>& states,
                         const std::vector<double>& shifts, Box2& uvBox, bool& any) {
    for (std::size_t k = 0; k < coedges.size(); ++k) {
        RkgCurve& curve = palvex::detail::NonNull(coedges[k]->CurveUV().GetPointer());
        if (states[k] != 0) {
            RkgAxis2Placement move;
            if (move.Initialize(Point3(shifts[k], 0.0, 0.0), Point3(1.0, 0.0, 0.0), Point3(0.0, 1.0, 0.0), 0) != 0 ||
                curve.Transform(move, nullptr) != 0) {
                return kFailure;
            }
        }
        Box3 box;
        if (curve.ComputeBox(curve.GetInterval(), box) != 0 || !Box3IsValid(box)) {
            return kFailure;
        }
        if (box.max.z - box.min.z > kFlatExtent) {
            return kFailure;
        }
        (void)Box2AddPoint(uvBox, Point2(box.min.x, box.min.y), any);
        (void)Box2AddPoint(uvBox, Point2(box.max.x, box.max.y), true);
        any = true;
    }
    return 0;
}

}  // namespace

std::int32_t UnwrapBlendFaceLoops(const double* tolerance, RkgCountedPtr<RkFace>* facePointer, std::uint8_t& closed,
                                  double interval[2]) {
    (void)tolerance;
    RkFace& face = palvex::detail::NonNull(palvex::detail::NonNull(facePointer).GetPointer());
    const RkgSurface* surface = face.Surface().GetPointer();
    if (surface == nullptr || !surface->IsOfType(RkgTypeBlendSurface)) {
        return kFailure;
    }
    Domain domain;
    surface->GetDomain(domain.box);
    const Point2 size = Box2Diagonal(domain.box);
    domain.hu = size.x / 2.0;
    domain.hv = size.y / 2.0;
    domain.mu = size.x / 100.0;
    domain.mv = size.y / 100.0;
    // The closure test of the geometry layer is exact: a closed direction
    // spans its whole period.
    domain.closedU = surface->IsClosed(1);
    closed = domain.closedU ? 1 : 0;

    Box2 uvBox;
    bool any = false;
    for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
        const RkLoop& loop = palvex::detail::NonNull(face.Loops().data[l].GetPointer());
        if (CompleteUVCurves(*surface, loop) != 0) {
            return kFailure;
        }
        std::vector<const RkCoEdge*> coedges;
        for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
            coedges.push_back(loop.CoEdges().data[c].GetPointer());
        }
        std::vector<std::uint8_t> states(coedges.size(), 0);
        std::vector<double> shifts(coedges.size(), 0.0);
        // A lone coedge has nothing to follow.
        if (coedges.size() >= 2) {
            bool unwrapped = false;
            for (std::uint32_t pass = 0; pass < kPasses && !unwrapped; ++pass) {
                unwrapped = UnwrapPass(coedges, domain, pass, states, shifts);
            }
            if (!unwrapped) {
                return kFailure;
            }
        }
        if (ApplyShifts(coedges, states, shifts, uvBox, any) != 0) {
            return kFailure;
        }
    }
    if (!any) {
        interval[0] = 1.0;
        interval[1] = -1.0;
        return 0;
    }
    interval[0] = uvBox.min.x;
    interval[1] = uvBox.max.x;
    return 0;
}
