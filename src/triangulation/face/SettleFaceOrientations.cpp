#include "triangulation/face/SettleFaceOrientations.h"

#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"

bool HasUnknownFaceOrientation(const RkBrepData& data) {
    const RkBrepData::ConnexList& connexes = data.Connexes();
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex::ShellList& shells = connexes[static_cast<std::int32_t>(c)].Get()->Shells();
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            const RkgArray<std::uint8_t>& bytes = shells[static_cast<std::int32_t>(s)].Get()->FaceOrientations();
            for (std::uint32_t f = 0; f < bytes.size; ++f) {
                if (bytes.data[f] == 2) {
                    return true;
                }
            }
        }
    }
    return false;
}

namespace {

bool HasVertices(RkBrepData& data) {
    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    data.GetVertices(vertices);
    return vertices.size != 0;
}

}  // namespace

std::int32_t SettleFaceOrientations(RkBrepData& data) {
    if (!HasUnknownFaceOrientation(data)) {
        return 0;
    }
    // The orientations propagate over coedges that meet at shared vertices;
    // a vertex that cannot be built does not stop the others.
    const std::int32_t built = HasVertices(data) ? 0 : data.BuildVertices();
    const std::int32_t settled = data.ComputeCoEdgeOrientations();
    return settled != 0 ? settled : built;
}

std::int32_t SettleRefinementTopology(RkBrepData& data) {
    const std::int32_t built = HasVertices(data) ? 0 : data.BuildVertices();
    const std::int32_t settled = SettleFaceOrientations(data);
    return built != 0 ? built : settled;
}
