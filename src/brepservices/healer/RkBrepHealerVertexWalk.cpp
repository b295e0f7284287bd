// The coedges around a vertex, from the neighbour rings and the loops alone:
// vertex objects are never read, so the walk also serves topology whose
// edges have none.

#include <unordered_set>
#include <vector>

#include "brepservices/healer/RkBrepHealer.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/RkCoEdge.h"
#include "topology/RkLoop.h"

namespace {

using CoEdges = RkgArray<RkgCountedPtr<RkCoEdge>>;

// Membership in the result: a scan while the list is short, a hash set
// beside it from a few dozen entries on (fans of hostile data can be long).
class Members {
public:
    explicit Members(const CoEdges& list) : list(list) {}

    bool Contains(const RkCoEdge* coedge) {
        if (list.size < kScanLimit) {
            for (std::uint32_t i = 0; i < list.size; ++i) {
                if (list.data[i].GetPointer() == coedge) {
                    return true;
                }
            }
            return false;
        }
        for (; indexed < list.size; ++indexed) {
            set.insert(list.data[indexed].GetPointer());
        }
        return set.count(coedge) != 0;
    }

private:
    static constexpr std::uint32_t kScanLimit = 32;
    const CoEdges& list;
    std::unordered_set<const RkCoEdge*> set;
    std::uint32_t indexed = 0;
};

// One coedge's ring being walked, as the recursive form would hold it.
struct Frame {
    CoEdges ring;
    std::uint32_t next = 0;
    bool atEnd = false;
};

void EnterRing(std::vector<Frame>& stack, RkCoEdge& coedge, bool atEnd) {
    Frame frame;
    (void)coedge.GetNeighbours(frame.ring);
    frame.ring.Append(RkgCountedPtr<RkCoEdge>(&coedge));
    frame.atEnd = atEnd;
    stack.push_back(std::move(frame));
}

}  // namespace

std::int32_t RkBrepHealer::GetAdjacentCoEdge(const RkCoEdge& coedge, bool forward, RkgCountedPtr<RkCoEdge>& out) {
    const RkLoop::CoEdgeList& list = palvex::detail::NonNull(coedge.GetLoop()).CoEdges();
    std::int64_t index = -1;
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (list.data[i].GetPointer() == &coedge) {
            index = i;
            break;
        }
    }
    index += forward ? 1 : -1;
    if (index >= static_cast<std::int64_t>(list.size)) {
        index = 0;
    } else if (index < 0) {
        index = static_cast<std::int64_t>(list.size) - 1;
    }
    out = list[static_cast<std::int32_t>(index)];
    return 0;
}

std::int32_t RkBrepHealer::CollectCoEdgesAroundVertex(RkCoEdge& coedge, bool atEnd, CoEdges& coedges,
                                                      RkgArray<std::uint8_t>& flags) {
    Members members(coedges);
    // Depth first, as a recursion over the rings would go, on a stack of
    // its own.
    std::vector<Frame> stack;
    EnterRing(stack, coedge, atEnd);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.ring.size) {
            stack.pop_back();
            continue;
        }
        const RkgCountedPtr<RkCoEdge> member = frame.ring.data[frame.next++];
        // Whether the vertex lies at the member's end in its loop's order:
        // anything but 1 runs against the edge.
        const bool atLoopEnd = member->GetOrientationWithLoop() == 1 ? frame.atEnd : !frame.atEnd;
        if (members.Contains(member.GetPointer())) {
            continue;
        }
        coedges.Append(member);
        flags.Append(atLoopEnd ? 1 : 0);
        RkgCountedPtr<RkCoEdge> adjacent;
        (void)GetAdjacentCoEdge(*member, atLoopEnd, adjacent);
        // The vertex is at the adjacent coedge's other loop end.
        const bool adjacentAtEnd = adjacent->GetOrientationWithLoop() == 1 ? !atLoopEnd : atLoopEnd;
        if (!members.Contains(adjacent.GetPointer())) {
            coedges.Append(adjacent);
            flags.Append(atLoopEnd ? 0 : 1);
            EnterRing(stack, *adjacent, adjacentAtEnd);
        }
    }
    return 0;
}

std::int32_t RkBrepHealer::GetCoEdgesAroundVertex(RkCoEdge& coedge, bool atEnd, CoEdges& coedges,
                                                  RkgArray<std::uint8_t>& flags) {
    // Emptied with their storage kept, each reference let go.
    while (coedges.size != 0) {
        coedges.RemoveAt(coedges.size - 1);
    }
    flags.size = 0;
    return CollectCoEdgesAroundVertex(coedge, atEnd, coedges, flags);
}
