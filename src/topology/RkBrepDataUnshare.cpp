// Private geometry for the passes that change one face's surface or one
// edge's curve at a time.

#include <unordered_set>

#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

// Walks the faces in numbering order and remembers the address of each surface or 3D curve met, so
// the first holder keeps the object and a later one gets a clone. The surface pass comes first;
// the curve pass then goes through the loops and coedges of the same face list to reach the edges.
// Either pass ends the call at its first failed clone.
std::int32_t RkBrepData::UnshareGeometry(bool surfaces, bool curves) {
    if (!surfaces && !curves) {
        return 0;
    }
    // Must come before the faces are listed, as the topology may be swapped out until then.
    PrepareChange();
    RkgArray<RkFace*> faces;
    (void)static_cast<const RkBrepData&>(*this).GetFaces(faces, nullptr);
    if (surfaces) {
        std::unordered_set<const RkgSurface*> met;
        for (std::uint32_t f = 0; f < faces.size; ++f) {
            RkFace* const face = faces.data[f];
            const RkgSurface* const surface = face != nullptr ? face->Surface().GetPointer() : nullptr;
            // With surfaces A, B, A on three faces, only the third insert fails, so only that face
            // goes on to the clone.
            if (surface == nullptr || met.insert(surface).second) {
                continue;
            }
            RkgCountedPtr<RkgSurface> copy;
            if (surface->Clone(copy) != 0 || copy.IsNull()) {
                return -1;
            }
            met.insert(copy.GetPointer());
            face->SetSurface(copy);
        }
    }
    if (curves) {
        std::unordered_set<const RkEdge*> visited;
        std::unordered_set<const RkgCurve*> met;
        for (std::uint32_t f = 0; f < faces.size; ++f) {
            if (faces.data[f] == nullptr) {
                continue;
            }
            const RkFace::LoopList& loops = faces.data[f]->Loops();
            for (std::uint32_t l = 0; l < loops.size; ++l) {
                const RkLoop* const loop = loops.data[l].GetPointer();
                for (std::uint32_t c = 0; loop != nullptr && c < loop->CoEdges().size; ++c) {
                    const RkCoEdge* const coedge = loop->CoEdges().data[c].GetPointer();
                    RkEdge* const edge = coedge != nullptr ? coedge->Edge().GetPointer() : nullptr;
                    // Two coedges can share one edge. Without this test the second visit would
                    // find the edge's own curve in met and clone it needlessly.
                    if (edge == nullptr || !visited.insert(edge).second) {
                        continue;
                    }
                    const RkgCurve* const curve = edge->Curve().GetPointer();
                    if (curve == nullptr || met.insert(curve).second) {
                        continue;
                    }
                    RkgCountedPtr<RkgCurve> copy;
                    if (curve->Clone(copy) != 0 || copy.IsNull()) {
                        return -1;
                    }
                    // The clone counts as met too, so another edge holding it would get its own.
                    met.insert(copy.GetPointer());
                    edge->SetCurve(copy.GetPointer());
                }
            }
        }
    }
    return 0;
}
