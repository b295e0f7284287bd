/*
 * Gathers the extent of a face's boundary coedge by coedge, stopping at the first failure, by
 * which time the caller's boxes may already hold the earlier coedges.
 */
#include "brepservices/uvtools/RkFaceEdgeBoxes.h"

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"

std::int32_t UniteFaceEdgeBoxes(const RkFace& face, Box3& edgeBox, Box3& uvBox, bool& uvSeen) {
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    std::int32_t status = face.GetCoEdges(coedges);
    if (status != 0) {
        return status;
    }
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        const RkCoEdge& coedge = palvex::detail::NonNull(coedges.data[i].GetPointer());
        const RkEdge* edge = coedge.Edge().GetPointer();
        Box3 box;
        // A missing edge is treated like an edge without a 3D curve: both fall through to the UV
        // curve.
        if (edge != nullptr && edge->Curve()) {
            Interval range;
            status = edge->Curve()->ComputeBoundingBox(edge->GetInterval(range), box);
            if (status != 0) {
                return status;
            }
            Box3Union(edgeBox, box);
        } else if (const RkgCurve* uv = coedge.CurveUV().GetPointer()) {
            status = uv->ComputeBoundingBox(uv->GetInterval(), box);
            if (status != 0) {
                return status;
            }
            // Kept apart from the edge box because these coordinates are surface parameters, not
            // positions in space.
            Box3Union(uvBox, box);
            uvSeen = true;
        } else {
            return 200;
        }
    }
    return 0;
}
