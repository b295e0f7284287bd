#include "topology/RkBrepData.h"

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/RkShell.h"

namespace {

using palvex::detail::NonNull;

template <typename Visit>
void ForEachShell(const RkBrepData::ConnexList& connexes, Visit&& visit) {
    for (std::uint32_t i = 0; i < connexes.size; ++i) {
        const RkConnex::ShellList& shells = NonNull(connexes.data[i].GetPointer()).Shells();
        for (std::uint32_t j = 0; j < shells.size; ++j) {
            visit(NonNull(shells.data[j].GetPointer()));
        }
    }
}

}  // namespace

RkBrepData::~RkBrepData() = default;

std::uint32_t RkBrepData::GetType() const { return kRkBrepDataType; }

bool RkBrepData::IsOfType(std::uint32_t type) const { return type == kRkBrepDataType || RkBody::IsOfType(type); }

std::uint32_t RkBrepData::GetPRCType() const { return 154; }

RkBrepData::ConnexList& RkBrepData::Connexes() {
    PrepareChange();
    return connexes;
}

std::int32_t RkBrepData::AddConnex(const RkgCountedPtr<RkConnex>& connex) {
    Connexes().Append(connex);
    return 0;
}

std::uint32_t RkBrepData::FaceCount() const {
    std::uint32_t count = 0;
    ForEachShell(connexes, [&](const RkShell& shell) { count += shell.Faces().size; });
    return count;
}

std::int32_t RkBrepData::GetFaces(FaceList& faces, RkgArray<std::uint8_t>* orientations) {
    PrepareChange();
    faces.Clear();
    if (orientations != nullptr) {
        orientations->Clear();
    }
    ForEachShell(connexes, [&](const RkShell& shell) {
        faces.AppendArray(shell.Faces());
        if (orientations != nullptr) {
            orientations->AppendArray(shell.FaceOrientations());
        }
    });
    return 0;
}

std::int32_t RkBrepData::GetEdges(RkgArray<RkgCountedPtr<RkEdge>>& edges) {
    PrepareChange();
    return TopoContext().Get()->CollectEdges(edges, this);
}

std::int32_t RkBrepData::GetCoEdges(RkgArray<RkgCountedPtr<RkCoEdge>>& coedges) {
    PrepareChange();
    return TopoContext().Get()->CollectCoEdges(coedges, this);
}
