// The UV box of a B-spline face, and the UV curves projected for a face that
// has none: the compact B-spline kinds code only the part of the surface the
// face uses.

#include <cstdint>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "topology/operations/RkBrepServiceAccess.h"
#include "serialization/compressed/conversion/RkXKFaceAnalyses.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

namespace {

// Works out which part of the parameter plane a B-spline face uses and supplies UV curves where
// coedges lack them. ComputeFaceUVBoxAndCurves takes one of three paths: the face's own UV domain,
// the united boxes of its UV curves when the surface is periodic, or, for a face without a full
// set of UV curves, boxes that also take in curves projected from the edges. Status 0 means
// success; out may already hold a box on failure, so a caller must test the status before using
// it. Projected curves are left in curves, indexed by loop and then by coedge.
constexpr std::uint32_t kFailure = 0xFFFFFFFFu;
constexpr std::uint32_t kMissingUVCurve = 200;
// A UV curve is a plane curve of the parameter plane.
constexpr double kFlatExtent = 1e-6;

bool IsPeriodicSurface(const RkgSurface& surface) { return surface.IsPeriodic(1) || surface.IsPeriodic(0); }

// Every coedge's UV curve boxed in 3D and united; the result in Box2 form.
std::uint32_t BoxOfOwnUVCurves(const RkFace& face, Box2& out) {
    Box3 united;
    for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
        const RkLoop& loop = palvex::detail::NonNull(face.Loops().data[l].GetPointer());
        for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
            const RkCoEdge& coedge = palvex::detail::NonNull(loop.CoEdges().data[c].GetPointer());
            const RkgCurve* uv = coedge.CurveUV().GetPointer();
            if (uv == nullptr) {
                // One missing curve stops the union, since a box of the remaining curves could be
                // too small. The code reaches the caller of ComputeFaceUVBoxAndCurves unchanged.
                return kMissingUVCurve;
            }
            Box3 box;
            const std::int32_t boxed = uv->ComputeBox(uv->GetInterval(), box);
            if (boxed != 0) {
                return static_cast<std::uint32_t>(boxed);
            }
            const std::int32_t joined = Box3Union(united, box);
            if (joined != 0) {
                return static_cast<std::uint32_t>(joined);
            }
        }
    }
    // Catches a face whose loops hold no coedges, where nothing was united.
    if (!Box3IsValid(united)) {
        return kFailure;
    }
    out = Box2(Point2(united.min.x, united.min.y), Point2(united.max.x, united.max.y));
    return 0;
}

// The UV curve of an edge's 3D curve on the surface, when the projection
// gives exactly one; the kit's extra pieces are its caller's to free.
std::uint32_t ProjectEdgeCurve(const RkgSurface& surface, const RkCoEdge& coedge, RkgCountedPtr<RkgCurve>& out) {
    const RkEdge* edge = coedge.Edge().GetPointer();
    const RkgCurve* curve3d = edge != nullptr ? edge->Curve().GetPointer() : nullptr;
    if (curve3d == nullptr) {
        return kFailure;
    }
    RkgApproximationParameters parameters;
    parameters.keepParameters = 0;
    parameters.tolerance = *GetXKTolerance();
    RkgCountedPtr<RkgCurve> converted;
    const std::int32_t status = curve3d->ConvertToBSpline(nullptr, parameters, nullptr, converted);
    if (status != 0) {
        return static_cast<std::uint32_t>(status);
    }
    if (converted.IsNull()) {
        return kFailure;
    }
    RkgArray<RkgCurve*> pieces;
    double reached = 0.0;
    const std::int32_t projected = palvex::detail::BrepServices().uvCurvesOnSurface(surface, *converted, converted->GetInterval(),
                                                            GetXKTolerance(), reached, pieces, 0);
    // The single piece passes to out, and the release loop below is skipped. Two pieces, or one
    // null piece, count as failure because a coedge has one slot in the curve set. The
    // projection's own status is not passed on, unlike that of the conversion above.
    if (projected == 0 && pieces.size == 1 && pieces.data[0] != nullptr) {
        out = pieces.data[0];
        return 0;
    }
    for (std::uint32_t k = 0; k < pieces.size; ++k) {
        RkgCountedPtr<RkgCurve> release(pieces.data[k]);
    }
    return kFailure;
}

}  // namespace

std::uint32_t ComputeFaceUVBoxAndCurves(RkTopoContext& context, const RkgCountedPtr<RkFace>& facePointer, Box2& out,
                                        XKUVCurveSet& curves, const RkgSurface* surface) {
    const RkFace& face = palvex::detail::NonNull(facePointer.GetPointer());
    const RkgSurface* own = face.Surface().GetPointer();
    const bool ownIsBSpline = own != nullptr && own->IsOfType(RkgTypeBSplineSurface);
    // A surface given by the caller decides the domain and the periodic test further down; null
    // selects the face's own B-spline surface.
    const RkgSurface* domainSurface = surface != nullptr ? surface : (ownIsBSpline ? own : nullptr);
    if (domainSurface == nullptr) {
        return kFailure;
    }
    // Written before the later checks, so after most failures out still holds the full domain.
    domainSurface->GetDomain(out);
    if (!ownIsBSpline) {
        return kFailure;
    }

    if (face.HasUVCurves()) {
        if (!IsPeriodicSurface(*own)) {
            Box2 box;
            if (face.ComputeUVDomain(context, true, box) != 0) {
                return kFailure;
            }
            out = box;
            return 0;
        }
        // Around a period the loops' own extent is what the face uses.
        Box2 box;
        const std::uint32_t status = BoxOfOwnUVCurves(face, box);
        if (status != 0) {
            return status;
        }
        out = box;
        // out is set before this test: on a domain from 0 to 1, a box from 0.9 to 1.2 is handed
        // back together with kFailure.
        return Box2Contains(own->GetDomain(), box, false) ? 0 : kFailure;
    }

    // A curve projected onto a periodic surface may land a whole period away from its neighbours,
    // and the union of boxes would then not be the part used.
    if (IsPeriodicSurface(*domainSurface)) {
        return kFailure;
    }
    // A face with UV curves returned above, so for it the set stays as the caller passed it.
    curves.Clear();
    for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
        const RkLoop* loop = face.Loops().data[l].GetPointer();
        RkgArray<RkgCountedPtr<RkgCurve>> entries;
        const std::uint32_t count = loop != nullptr ? loop->CoEdges().size : 0;
        for (std::uint32_t c = 0; c < count; ++c) {
            // One null entry per coedge gives the projection loop a slot to store into. Loops of 4
            // and 1 coedges get lists of 4 and 1. An entry still null after success means that the
            // coedge has its own UV curve.
            entries.Append(RkgCountedPtr<RkgCurve>());
        }
        curves.Append(entries);
    }
    Box2 box;
    for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
        const RkLoop& loop = palvex::detail::NonNull(face.Loops().data[l].GetPointer());
        for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
            const RkCoEdge& coedge = palvex::detail::NonNull(loop.CoEdges().data[c].GetPointer());
            const RkgCurve* uv = coedge.CurveUV().GetPointer();
            if (uv == nullptr) {
                RkgCountedPtr<RkgCurve> projected;
                const std::uint32_t status = ProjectEdgeCurve(*own, coedge, projected);
                if (status != 0) {
                    return status;
                }
                // The set must take the curve before the block ends: projected goes out of scope
                // there, and uv is a plain pointer that is read afterwards.
                curves.data[l].data[c] = projected;
                uv = projected.GetPointer();
            }
            Box3 extent;
            const std::int32_t boxed = uv->ComputeBox(uv->GetInterval(), extent);
            if (boxed != 0) {
                return static_cast<std::uint32_t>(boxed);
            }
            // The spread in z counts, not its height: z from -2e-6 to 1e-6 spans 3e-6 and fails,
            // while a constant z passes.
            if (extent.max.z - extent.min.z > kFlatExtent) {
                return kFailure;
            }
            Box2AddPoint(box, Point2(extent.min.x, extent.min.y), true);
            Box2AddPoint(box, Point2(extent.max.x, extent.max.y), true);
        }
    }
    // A face without coedges uses no part of the surface that can be named.
    if (!(box.max.x >= box.min.x && box.max.y >= box.min.y)) {
        return kFailure;
    }
    out = box;
    return 0;
}
