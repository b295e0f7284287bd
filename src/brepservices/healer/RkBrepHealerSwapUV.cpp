// Reversed faces turned by a UV swap of a copy of their surface: the copy's
// normal points the other way, so the face can be used in the same sense.

#include <utility>
#include <vector>

#include "brepservices/healer/RkBrepHealer.h"
#include "base/output/RkOutputFunctions.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"

namespace {

void ReportFailure(const RkWChar* text) { GetOutputFunctions().reportError(nullptr, u"%s", text); }

// 1 and 0 exchanged; an undetermined byte stays undetermined.
std::uint8_t Inverted(std::uint8_t orientation) {
    return orientation == 1 ? 0 : orientation == 0 ? 1 : orientation;
}

// A copy of every UV curve of the face that is held elsewhere too; false
// when one cannot be made.
bool CopySharedUVCurves(const RkFace& face, std::vector<std::pair<RkCoEdge*, RkgCountedPtr<RkgCurve>>>& out) {
    for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
        const RkLoop& loop = palvex::detail::NonNull(face.Loops().data[l].GetPointer());
        for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
            RkCoEdge& coedge = palvex::detail::NonNull(loop.CoEdges().data[k].GetPointer());
            const RkgCountedPtr<RkgCurve>& curve = coedge.CurveUV();
            if (curve.IsNull() || curve->GetReferenceCount() <= 1) {
                continue;
            }
            RkgCountedPtr<RkgCurve> own;
            if (curve->Clone(own) != 0 || own.IsNull()) {
                return false;
            }
            out.emplace_back(&coedge, own);
        }
    }
    return true;
}

}  // namespace

std::int32_t RkBrepHealer::OrientFacesBySwappingUV(RkBrepData& data) {
    const RkTopoContext& context = palvex::detail::NonNull(data.TopoContext().GetPointer());
    if (context.Bodies().size > 1) {
        return -1;
    }
    // Exchanges the first two coordinates.
    RkgAxis2Placement exchange;
    (void)exchange.Initialize(Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0), 0);
    std::int32_t result = 0;
    const RkBrepData::ConnexList& connexes = data.Connexes();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex::ShellList& shells = palvex::detail::NonNull(connexes.data[c].GetPointer()).Shells();
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            RkShell& shell = palvex::detail::NonNull(shells.data[s].GetPointer());
            for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
                if (shell.FaceOrientations().data[f] != 0) {
                    continue;
                }
                const RkgCountedPtr<RkFace> face = shell.Faces().data[f];
                RkFace& target = palvex::detail::NonNull(face.GetPointer());
                // A face without surface has nothing to copy: reported like
                // a failed copy, so the faces after it are still turned.
                const RkgSurface* const surface = target.Surface().GetPointer();
                RkgCountedPtr<RkgSurface> swapped;
                if (surface == nullptr || surface->Clone(swapped) != 0 || swapped.IsNull()) {
                    ReportFailure(u"Copy Surf Swap UV Failure\n");
                    result = -1;
                    continue;
                }
                if (swapped->SwapUV() != 0) {
                    ReportFailure(u"Swap UV Failure\n");
                    result = -1;
                    continue;
                }
                // A UV curve that another coedge also holds is copied before
                // anything changes, so the exchange reaches this coedge only;
                // a copy that cannot be made leaves the face as it was.
                std::vector<std::pair<RkCoEdge*, RkgCountedPtr<RkgCurve>>> ownCurves;
                if (!CopySharedUVCurves(target, ownCurves)) {
                    ReportFailure(u"Copy Surf Swap UV Failure\n");
                    result = -1;
                    continue;
                }
                for (const auto& [coedge, own] : ownCurves) {
                    coedge->SetCurveUV(own.GetPointer());
                }
                target.SetSurface(swapped);
                const Box2& stored = target.StoredUVDomain();
                if (stored.max.x >= stored.min.x && stored.max.y >= stored.min.y) {
                    Box2 domain;
                    target.GetUVDomain(domain);
                    (void)target.SetUVDomain(
                        Box2(Point2(domain.min.y, domain.min.x), Point2(domain.max.y, domain.max.x)));
                }
                for (std::uint32_t l = 0; l < target.Loops().size; ++l) {
                    RkLoop& loop = palvex::detail::NonNull(target.Loops().data[l].GetPointer());
                    loop.SetOrientationWithSurface(Inverted(loop.GetOrientationWithSurface()));
                    for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
                        RkCoEdge& coedge = palvex::detail::NonNull(loop.CoEdges().data[k].GetPointer());
                        if (!coedge.CurveUV().IsNull()) {
                            (void)coedge.CurveUV()->Transform(exchange, nullptr);
                        }
                    }
                }
                (void)shell.SetFace(static_cast<std::int32_t>(f), face, 1);
            }
        }
    }
    return result;
}
