#pragma once
// Walks of a coedge's ring (the coedges of its edge) that build no list.

#include <cstdint>

#include "base/util/RkMapPtrToPtr.h"
#include "topology/RkCoEdge.h"
#include "topology/RkShell.h"

namespace palvex::detail {

// visit(member) for the other coedges of the coedge's ring in the order
// GetNeighbours lists them, without the list; a false answer ends the walk.
template <typename Visit>
void ForEachRingMember(const RkCoEdge& coedge, Visit&& visit) {
    for (RkCoEdge* member = coedge.GetNeighbour(); member != nullptr && member != &coedge;
         member = member->GetNeighbour()) {
        if (!visit(*member)) {
            return;
        }
    }
}

// The ring members the shell's coedge-to-face map holds, as
// GetNeighboursInShell finds them with that map: how many (counting stops at
// `most`), the first in `first` (null when none).
inline std::uint32_t RingMembersInShell(const RkCoEdge& coedge, const RkShell& shell, const RkMapPtrToPtr& faceIndices,
                                        std::uint32_t most, RkCoEdge*& first) {
    std::uint32_t count = 0;
    first = nullptr;
    ForEachRingMember(coedge, [&](RkCoEdge& member) {
        std::uintptr_t index = 0;
        if (!faceIndices.Lookup(reinterpret_cast<std::uintptr_t>(&member), index)) {
            return true;
        }
        // The checked access the list walk makes: an index past the shell's
        // faces raises here as it does there.
        static_cast<void>(shell.Faces()[static_cast<std::int32_t>(index)]);
        if (count++ == 0) {
            first = &member;
        }
        return count < most;
    });
    return count;
}

}  // namespace palvex::detail
