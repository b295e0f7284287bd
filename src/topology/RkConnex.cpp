/*
 * Implements the connex as an ordered list of shells whose answers are gathered from those shells.
 * Vertices and edges are collected by walking the shells' coedges with a set of items already
 * seen, while faces are copied straight from each shell's lists. The item search hands the
 * question down to the shells.
 */
#include "topology/RkConnex.h"

#include "base/util/RkMapPtrToPtr.h"
#include "base/RkTypeIds.h"
#include "topology/operations/RkItemSearch.h"

using palvex::detail::AppendFirstMet;
using palvex::detail::ForEachCoEdgeOfShells;
using palvex::detail::NonNull;

RkConnex::~RkConnex() = default;

RKG_DEFINE_KIND(RkConnex, kRkConnexType)

std::uint32_t RkConnex::GetPRCType() const { return 151; }

// The handle is stored unchecked; IsSolid, BuildVertices and GetFaces later need it to be
// non-null.
std::int32_t RkConnex::AddShell(const RkgCountedPtr<RkShell>& shell) {
    shells.Append(shell);
    return 0;
}

// Replaces only: an index equal to the size is refused, not appended.
std::int32_t RkConnex::SetShell(std::int32_t index, const RkgCountedPtr<RkShell>& shell) {
    if (index < 0 || static_cast<std::uint32_t>(index) >= shells.size) {
        return -1;
    }
    shells.data[index] = shell;
    return 0;
}

// The first shell alone decides; without shells the answer is false.
bool RkConnex::IsSolid() const { return shells.size > 0 && NonNull(shells.data[0].GetPointer()).IsClosed(); }

std::int32_t RkConnex::BuildVertices(const RkTopoContext* context) {
    std::int32_t result = 0;
    for (std::uint32_t i = 0; i < shells.size; ++i) {
        const std::int32_t status = NonNull(shells.data[i].GetPointer()).BuildVertices(context);
        // A failing shell does not stop the others. The last nonzero status is answered, except
        // that -1 sticks: 3, 0, 5 gives 5, but 3, -1, 5 gives -1.
        if (status != 0 && result != -1) {
            result = status;
        }
    }
    return result;
}

std::int32_t RkConnex::GetVertices(RkgArray<RkgCountedPtr<RkVertex>>& out) const {
    out.Clear();
    palvex::detail::SeenSet seen;
    ForEachCoEdgeOfShells(shells, [&](const RkCoEdge& coedge) {
        // Output order follows the coedge walk, the edge's start vertex before its end vertex.
        AppendFirstMet(seen, out, coedge.StartVertex().GetPointer());
        AppendFirstMet(seen, out, coedge.EndVertex().GetPointer());
    });
    return 0;
}

std::int32_t RkConnex::GetEdges(RkgArray<RkgCountedPtr<RkEdge>>& out) const {
    out.Clear();
    palvex::detail::SeenSet seen;
    ForEachCoEdgeOfShells(shells,
                          [&](const RkCoEdge& coedge) { AppendFirstMet(seen, out, coedge.Edge().GetPointer()); });
    return 0;
}

std::int32_t RkConnex::GetFaces(RkgArray<RkgCountedPtr<RkFace>>& out, RkgArray<std::uint8_t>* orientations) const {
    out.Clear();
    if (orientations != nullptr) {
        orientations->Clear();
    }
    for (std::uint32_t i = 0; i < shells.size; ++i) {
        const RkShell& shell = NonNull(shells.data[i].GetPointer());
        out.Reserve(out.size + shell.Faces().size);
        for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
            // Nothing is filtered here: a face listed by two shells appears twice, and entry i of
            // the orientations belongs to entry i of the faces.
            out.Append(shell.Faces().data[f]);
            if (orientations != nullptr) {
                orientations->Append(shell.FaceOrientations().data[f]);
            }
        }
    }
    return 0;
}

std::int32_t RkConnex::FindItem(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& out,
                                RkgArray<std::uint32_t>* path) {
    return palvex::detail::SearchLevel(
        this, kRkConnexType, kRkShellType, kind, item, out, shells, path,
        [&](RkShell& shell, std::uint32_t asked, RkTopoItem*& answer) {
            // The same path goes down to the shell, so both levels work on one list.
            return shell.FindTopoItem(asked, item, answer, path);
        });
}
