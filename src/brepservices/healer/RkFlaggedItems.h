#pragma once
// The work list of the manifold repair: the items the manifold test flagged,
// visited by position while entries are removed by position or by item. A
// short list is the plain array, searched and shifted; past a few dozen
// entries the positions are counted over a tree of live slots and the items
// found through a hash map, so a repair over thousands of edges does not
// scan and shift the list for every item it settles. Both forms give the
// same positions and answers.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "topology/RkBrepData.h"

class RkCoEdge;
class RkShell;

namespace palvex::detail {

class PALVEX_API FlaggedItems {
public:
    static constexpr std::uint32_t kIndexFrom = 32;

    // Takes the list over; indexFrom is the size from which the side index
    // serves (0: always, above any size: never).
    explicit FlaggedItems(RkgArray<RkTopoItemReference>&& items, std::uint32_t indexFrom = kIndexFrom);

    bool Indexed() const noexcept { return indexed; }
    std::uint32_t Size() const noexcept { return indexed ? live : list.size; }
    // The item at the position (null once cleared); RkStrongAssertFailed
    // past the end.
    RkTopoItem* At(std::uint32_t position) const;
    // The slot keeps its place and holds nothing.
    void ClearAt(std::uint32_t position);
    // The first entry holding the item leaves the list: the position it had,
    // or -1 (nothing changed) when no entry holds it.
    std::int32_t Remove(const RkTopoItem* item);
    // Nothing for a position at or past the end.
    void RemoveAt(std::uint32_t position);

    // Side index of the owner searches, built on first use when indexed:
    // for a coedge the first shell of the list holding it and whether a
    // later one does too; for a coedge of a shell the first face holding it.
    // Null when not indexed (the caller searches the topology instead).
    struct ShellUse {
        std::uint32_t first = 0;
        bool several = false;
    };
    const std::unordered_map<const RkCoEdge*, ShellUse>* ShellUses(const RkgArray<RkgCountedPtr<RkShell>>& shells);
    const std::unordered_map<const RkCoEdge*, std::uint32_t>* FaceIndices(const RkShell& shell);

private:
    std::uint32_t Physical(std::uint32_t position) const;
    std::uint32_t LiveBefore(std::uint32_t physical) const;
    void Kill(std::uint32_t physical);

    RkgArray<RkTopoItemReference> list;
    bool indexed = false;
    // Indexed form: the list keeps every slot; alive marks the live ones,
    // tree counts them (a Fenwick tree), slots maps an item to its live
    // slots in increasing order.
    std::vector<std::uint8_t> alive;
    std::vector<std::uint32_t> tree;
    std::uint32_t live = 0;
    std::unordered_map<const RkTopoItem*, std::vector<std::uint32_t>> slots;

    bool shellUsesBuilt = false;
    std::unordered_map<const RkCoEdge*, ShellUse> shellUses;
    std::unordered_map<const RkShell*, std::unordered_map<const RkCoEdge*, std::uint32_t>> faceIndices;
};

}  // namespace palvex::detail
