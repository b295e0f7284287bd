// The geometry a B-rep data uses, gathered into a set for its writers.

#include "base/RkGeometrySet.h"
#include "topology/RkBrepData.h"
#include "topology/swap/RkInMemoryStateGuard.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"

// Walks down from the connexes to the coedges and lets each surface, UV curve and edge curve
// report itself to a sink that writes into the set. An edge used by two coedges has its curve
// offered twice; nothing here filters repeats.
void RkBrepData::CollectGeometry(RkMapPtrToPtr& set) const {
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    palvex::detail::MapGeometrySink sink(set);
    // Accepts null, so the calls below need no test of their own for a missing surface or curve.
    const auto enter = [&sink](const RkgGeometry* geometry) {
        if (geometry != nullptr) {
            geometry->CollectGeometry(sink);
        }
    };
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex* const connex = connexes.data[c].GetPointer();
        // The null test sits in the loop condition, so a null connex gives zero passes; null
        // shells and loops are passed over in the same way below.
        for (std::uint32_t s = 0; connex != nullptr && s < connex->Shells().size; ++s) {
            const RkShell* const shell = connex->Shells().data[s].GetPointer();
            for (std::uint32_t f = 0; shell != nullptr && f < shell->Faces().size; ++f) {
                const RkFace* const face = shell->Faces().data[f].GetPointer();
                if (face == nullptr) {
                    continue;
                }
                enter(face->Surface().GetPointer());
                for (std::uint32_t l = 0; l < face->Loops().size; ++l) {
                    const RkLoop* const loop = face->Loops().data[l].GetPointer();
                    for (std::uint32_t e = 0; loop != nullptr && e < loop->CoEdges().size; ++e) {
                        const RkCoEdge* const coedge = loop->CoEdges().data[e].GetPointer();
                        if (coedge == nullptr) {
                            continue;
                        }
                        enter(coedge->CurveUV().GetPointer());
                        if (const RkEdge* const edge = coedge->Edge().GetPointer()) {
                            enter(edge->Curve().GetPointer());
                        }
                    }
                }
            }
        }
    }
}
