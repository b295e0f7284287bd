// The B-rep model's operations over its face references that make new
// items: one-face models and coedge curve items.

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkNewPureFace.h"
#include "rkgeom/curves/RkgCurveOnSurface.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgCurveChaining.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"

namespace {

constexpr std::uint32_t kFailure = 0xFFFFFFFFu;

// The 3D curve of a coedge's UV curve on its face's surface, over the UV
// curve's interval.
RkgCountedPtr<RkgCurve> OnSurface(const RkFace& face, const RkCoEdge& coedge) {
    // A null result stands for each failure here, be it a missing surface or UV curve, a failed
    // clone or a failed build, so the caller needs one test per side.
    RkgCountedPtr<RkgCurve> out;
    if (!face.Surface() || !coedge.CurveUV()) {
        return out;
    }
    RkgCountedPtr<RkgCurve> uv;
    if (coedge.CurveUV()->Clone(uv) != 0 || !uv ||
        MakeCurveOnSurface(face.Surface(), uv, out) != 0 || !out) {
        return RkgCountedPtr<RkgCurve>();
    }
    return out;
}

}  // namespace

std::uint32_t RkBrepModel::CreateSubModel(std::int32_t index, RkBrepModel*& out) const {
    out = nullptr;
    if (index < -1 || index > static_cast<std::int32_t>(FaceCount())) {
        return kFailure;
    }
    RkgCountedPtr<RkNewPureFace> face;
    GetFace(face, index);
    if (!face) {
        return 200;
    }
    RkBrepModel* made = nullptr;
    if (CreateFromPureBrep(*face, made) != 0 || made == nullptr) {
        return kFailure;
    }
    // CreateFromPureBrep carries over the context parameters and the specific base data but not
    // the placement; without this step the sub-model would lose this model's coordinate system.
    made->SetCoordinateSystem(GetCoordinateSystem());
    out = made;
    return 0;
}

// A coedge with its own 3D curve, or without a usable partner, is left to the named edge curve.
// Otherwise the UV curves of both coedges are lifted onto their surfaces and merged into one
// curve, so the result takes both faces into account. When the merge yields nothing, this side
// alone is approximated.
std::uint32_t RkBrepModel::CreateCoEdgeCurve(std::int32_t faceIndex, std::int32_t loopIndex, std::int32_t coedgeIndex,
                                             const double* tolerance, RkCurve*& out) const {
    out = nullptr;
    if (faceIndex < 0 || faceIndex > static_cast<std::int32_t>(FaceCount()) || loopIndex < 0 || coedgeIndex < 0) {
        return kFailure;
    }
    RkgCountedPtr<RkNewPureFace> reference;
    GetFace(reference, faceIndex);
    if (!reference) {
        return 200;
    }
    // A null or zero tolerance means the model's own. The division brings it to data units, in
    // which the curves merged below are expressed: 0.01 at scale 10 becomes 0.001. A zero scale
    // skips the division.
    double t = tolerance != nullptr && *tolerance != 0.0 ? *tolerance : GetTolerance();
    if (CurrentScale() != 0.0) {
        t /= CurrentScale();
    }
    const RkBrepData* const data = GetBrepData();
    const RkFace* const face = data != nullptr ? data->GetFace(static_cast<std::uint32_t>(faceIndex)) : nullptr;
    if (face == nullptr) {
        return 200;
    }
    const auto& loops = face->Loops();
    if (static_cast<std::uint32_t>(loopIndex) >= loops.size || !loops.data[loopIndex] ||
        static_cast<std::uint32_t>(coedgeIndex) >= loops.data[loopIndex]->CoEdges().size) {
        return kFailure;
    }
    const RkCoEdge* const coedge = loops.data[loopIndex]->CoEdges().data[coedgeIndex].GetPointer();
    if (coedge == nullptr || coedge->Curve3d()) {
        return reference->CreateNamedEdgeCurve(t, loopIndex, coedgeIndex, out);
    }
    // A coedge that is its own neighbour has no second side to merge, and neither has one whose
    // face cannot be found.
    RkCoEdge* const partner = coedge->GetNeighbour();
    RkTopoItem* found = nullptr;
    if (partner == nullptr || partner == coedge ||
        const_cast<RkBrepData*>(data)->FindItem(kRkFaceType, partner, found) != 0 || found == nullptr) {
        return reference->CreateNamedEdgeCurve(t, loopIndex, coedgeIndex, out);
    }
    const RkFace& partnerFace = static_cast<const RkFace&>(*found);
    const RkgCountedPtr<RkgCurve> mine = OnSurface(*face, *coedge);
    const RkgCountedPtr<RkgCurve> theirs = OnSurface(partnerFace, *partner);
    // Both coedges relate to their faces the same way, or both otherwise.
    const bool sameSense = (coedge->GetOrientationWithLoop() == coedge->GetOrientationUV()) ==
                           (partner->GetOrientationWithLoop() == partner->GetOrientationUV());
    // With orientations (1, 0) on one side and (0, 1) on the other, both comparisons are false, so
    // the senses agree and 1 is passed.
    RkgCountedPtr<RkgCurve> merged;
    if (mine && theirs && MergeCurves(*mine, *theirs, t, sameSense ? 1 : 0, merged) == 0 && merged) {
        RkgCountedPtr<RkTopoContext> context;
        RkTopoContext::CreateTopoContext(data->TopoContext(), context);
        out = new RkCurve(merged.GetPointer(), context.GetPointer());
        return 0;
    }
    reference->CreateEdgeCurve(t, loopIndex, coedgeIndex, false, out);
    return 0;
}
