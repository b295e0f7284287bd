/*
 * Finds the coedges lying on a given edge by asking each listed B-rep data body for its coedges
 * and keeping those whose edge pointer matches.
 */
#include "base/RkTypeIds.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkTopoContext.h"

std::int32_t RkTopoContext::GetEdgeCoEdges(const RkEdge* edge, RkgArray<RkgCountedPtr<RkCoEdge>>& out) const {
    for (std::uint32_t b = 0; b < bodies.size; ++b) {
        RkBody* const body = bodies[static_cast<std::int32_t>(b)];
        if (body == nullptr || !body->IsOfType(kRkBrepDataType)) continue;
        RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
        const std::int32_t status = static_cast<RkBrepData*>(body)->GetCoEdges(coedges);
        // Matches from earlier bodies stay in out when a later listing fails.
        if (status != 0) return status;
        for (std::uint32_t i = 0; i < coedges.size; ++i) {
            const RkgCountedPtr<RkCoEdge>& coedge = coedges[static_cast<std::int32_t>(i)];
            if (coedge->Edge().GetPointer() == edge) out.Append(coedge);
        }
    }
    return 0;
}
