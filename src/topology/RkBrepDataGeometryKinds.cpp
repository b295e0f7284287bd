// The geometry-kind test of B-rep data behind behaviour bit 3.

#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

namespace {

constexpr std::uint32_t kPlaneSurface = 15002;
constexpr std::uint32_t kCylinderSurface = 15011;
constexpr std::uint32_t kLineCurve = 14033;

// A surface of another kind than plane or cylinder, or a UV curve that is no
// line. (3D curves of special form come with the curve kinds that have one.)
bool HasOtherGeometryKinds(const RkFace& face) {
    const RkgSurface* surface = face.Surface().GetPointer();
    if (surface != nullptr && surface->GetType() != kPlaneSurface && surface->GetType() != kCylinderSurface) {
        return true;
    }
    for (std::uint32_t i = 0; i < face.Loops().size; ++i) {
        const RkLoop* loop = face.Loops().data[i].GetPointer();
        if (loop == nullptr) {
            continue;
        }
        for (std::uint32_t j = 0; j < loop->CoEdges().size; ++j) {
            const RkCoEdge* coedge = loop->CoEdges().data[j].GetPointer();
            if (coedge != nullptr && coedge->CurveUV() && !coedge->CurveUV()->IsOfType(kLineCurve)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool RkBrepData::TestFacesForBehaviourBit3() const {
    if (!TopoContext() || !TopoContext()->IsBehaviourBit3Set()) {
        return false;
    }
    RkgArray<RkFace*> faces;
    GetFaces(faces, nullptr);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        if (faces.data[i] != nullptr && HasOtherGeometryKinds(*faces.data[i])) {
            return true;
        }
    }
    return false;
}
