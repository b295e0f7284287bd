#pragma once
// A connected component of a B-rep: an ordered list of shells, and the
// distinct items below them.
// Members on other floors (see docs/layout.md): serialization/topology.

#include <cstdint>

#include "base/util/PointerSet.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "topology/RkShell.h"
#include "topology/RkTopoItem.h"

class RkTopoContext;

// A null shell, face, loop or coedge met by the walks raises
// RkStrongAssertFailed. The collections list distinct items in the order of
// their first meeting.
class PALVEX_API RkConnex : public RkTopoItem {
public:
    using ShellList = RkgArray<RkgCountedPtr<RkShell>>;

    RkConnex() noexcept = default;
    ~RkConnex() override;

    // 1000011, then the topology chain; PRC 151.
    RKG_KIND(RkTopoItem);
    std::uint32_t GetPRCType() const override;

    // PRC form.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    void WriteContent(RkSerialization& stream);

    // Native form: 1000011, the item data, then every shell written once.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void SerializeContent(RkSerialization& stream);

    // Appends the shell. 0.
    std::int32_t AddShell(const RkgCountedPtr<RkShell>& shell);
    // -1 for an index not below the count; else the slot takes the shell. 0.
    std::int32_t SetShell(std::int32_t index, const RkgCountedPtr<RkShell>& shell);
    const ShellList& Shells() const noexcept { return shells; }

    // A first shell that is closed.
    bool IsSolid() const;
    // Checks every shell (its index in field 2 of record 0), stopping after
    // a failing shell with stop-early unless the merged status is 6. The
    // merged status.
    std::int32_t CheckValidity(RkTopoContext* context, std::uint8_t flags, RkgArray<RkTopoCheckRecord>* report);
    // Each shell's vertex building: the latest failed status, -1 once met.
    std::int32_t BuildVertices(const RkTopoContext* context);
    // The vertices at the ends of the edges, start then end of each coedge. 0.
    std::int32_t GetVertices(RkgArray<RkgCountedPtr<RkVertex>>& out) const;
    std::int32_t GetEdges(RkgArray<RkgCountedPtr<RkEdge>>& out) const;
    // Every face of every shell with its byte; a face of two shells twice. 0.
    std::int32_t GetFaces(RkgArray<RkgCountedPtr<RkFace>>& out, RkgArray<std::uint8_t>* orientations) const;
    // The connex step of the item search: the connex itself for kind
    // 1000011; else each shell is asked (with the shell kind for the connex
    // kind) and the shell index goes to the front of the path.
    std::int32_t FindItem(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& out,
                          RkgArray<std::uint32_t>* path = nullptr);

private:
    ShellList shells;
};

namespace palvex::detail {
// Calls visit(coedge) for every coedge below the shells, in shell, face,
// loop, coedge order; null entries raise RkStrongAssertFailed.
template <typename Visit>
void ForEachCoEdgeOfShells(const RkConnex::ShellList& shells, Visit&& visit) {
    for (std::uint32_t s = 0; s < shells.size; ++s) {
        const RkShell::FaceList& faces = NonNull(shells.data[s].GetPointer()).Faces();
        for (std::uint32_t f = 0; f < faces.size; ++f) {
            const RkFace::LoopList& loops = NonNull(faces.data[f].GetPointer()).Loops();
            for (std::uint32_t l = 0; l < loops.size; ++l) {
                const RkLoop::CoEdgeList& coedges = NonNull(loops.data[l].GetPointer()).CoEdges();
                for (std::uint32_t c = 0; c < coedges.size; ++c) {
                    visit(NonNull(coedges.data[c].GetPointer()));
                }
            }
        }
    }
}

// Calls visit(shell, face, j, k) for each face of each shell of each connex,
// in order: j the face's index in its shell, k its index over all faces.
// Null entries raise RkStrongAssertFailed.
template <typename Visit>
void ForEachShellFace(const RkgArray<RkgCountedPtr<RkConnex>>& connexes, Visit&& visit) {
    std::uint32_t k = 0;
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex& connex = NonNull(connexes.data[c].GetPointer());
        for (std::uint32_t s = 0; s < connex.Shells().size; ++s) {
            RkShell& shell = NonNull(connex.Shells().data[s].GetPointer());
            for (std::uint32_t j = 0; j < shell.Faces().size; ++j, ++k) {
                visit(shell, NonNull(shell.Faces().data[j].GetPointer()), j, k);
            }
        }
    }
}

// The items a walk has met. A growing flat set: walks over large bodies
// would otherwise chain through a fixed-size map's buckets or allocate a node
// per item.
using SeenSet = PointerSet;

// Appends the item unless the set has seen it (null adds nothing); true when
// it was appended.
template <typename T>
bool AppendFirstMet(SeenSet& seen, RkgArray<RkgCountedPtr<T>>& out, T* item) {
    if (!seen.Insert(item)) {
        return false;
    }
    out.Append(RkgCountedPtr<T>(item));
    return true;
}
}  // namespace palvex::detail
