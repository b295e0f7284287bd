/*
 * Walks B-rep data from connexes through shells, faces and loops down to coedges and collects
 * those that touch one vertex; the surface rebuild beside it ignores its arguments. The collected
 * pointers are raw and hold no reference, so they are good only while the data keeps its coedges.
 */
#include "RkEvaluators/RkBrepHealerServices.h"

#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"

std::int32_t CreateBrepDataFromSurface(const RkgSurface& /*surface*/, double /*tolerance*/,
                                       RkgCountedPtr<RkBrepData>& /*out*/, std::uint8_t /*withLoops*/) {
    return 200;
}

std::int32_t CollectCoEdgesAtVertex(const RkBrepData& data, const RkCoEdge& coedge, std::uint8_t which,
                                    RkgArray<RkCoEdge*>& coedges, RkgArray<std::uint8_t>& atEnd) {
    // Emptied before the early returns, so these leave nothing from an earlier call. From here
    // both arrays grow in step: atEnd[i] belongs to coedges[i].
    coedges.size = 0;
    atEnd.size = 0;
    const RkEdge* const edge = coedge.Edge().GetPointer();
    if (edge == nullptr) {
        return 0;
    }
    // The side is taken in the edge's own direction; the orientation of the given coedge plays no
    // part, unlike in the walk below.
    const RkVertex* const vertex = which != 0 ? edge->EndVertex().GetPointer() : edge->StartVertex().GetPointer();
    if (vertex == nullptr) {
        return 0;
    }
    const RkBrepData::ConnexList& connexes = data.Connexes();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex::ShellList& shells = connexes[static_cast<std::int32_t>(c)].Get()->Shells();
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            const RkShell::FaceList& faces = shells[static_cast<std::int32_t>(s)].Get()->Faces();
            for (std::uint32_t f = 0; f < faces.size; ++f) {
                const RkFace::LoopList& loops = faces[static_cast<std::int32_t>(f)].Get()->Loops();
                for (std::uint32_t l = 0; l < loops.size; ++l) {
                    const RkLoop::CoEdgeList& list = loops[static_cast<std::int32_t>(l)].Get()->CoEdges();
                    for (std::uint32_t k = 0; k < list.size; ++k) {
                        RkCoEdge* const other = list[static_cast<std::int32_t>(k)].GetPointer();
                        const RkEdge* const otherEdge = other != nullptr ? other->Edge().GetPointer() : nullptr;
                        if (otherEdge == nullptr) {
                            continue;
                        }
                        // In the coedge's own direction: along its edge for 1.
                        const bool along = other->GetOrientationWithLoop() == 1;
                        // Against its edge, a coedge's ends trade places: on an edge from A to B
                        // it starts at B and ends at A, so a search for A records 1.
                        const RkVertex* const first =
                            along ? otherEdge->StartVertex().GetPointer() : otherEdge->EndVertex().GetPointer();
                        const RkVertex* const second =
                            along ? otherEdge->EndVertex().GetPointer() : otherEdge->StartVertex().GetPointer();
                        // Vertices are matched by identity, not by position. The start is tested
                        // first, so a coedge whose edge has this vertex at both ends is listed
                        // once, with 0.
                        if (first == vertex) {
                            coedges.Append(other);
                            atEnd.Append(0);
                        } else if (second == vertex) {
                            coedges.Append(other);
                            atEnd.Append(1);
                        }
                    }
                }
            }
        }
    }
    return 0;
}
