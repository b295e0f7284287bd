/*
 * Keeps a list of flagged items whose entries are addressed by their position among those still
 * present. In the plain form a removal shifts the array. In the indexed form entries never move: a
 * counting tree translates between positions and fixed slots, and a map leads from an item to its
 * live slots. Each change must keep tree, live count and map in step, which is why removals go
 * through Kill. The two coedge lookups are built separately, from the shells passed in, when first
 * asked for.
 */
#include "brepservices/healer/RkFlaggedItems.h"

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/RkShell.h"

namespace palvex::detail {

namespace {

// Takes the physical slot off the item's live slots, and the item off the
// map once it has none left.
void ForgetSlot(std::unordered_map<const RkTopoItem*, std::vector<std::uint32_t>>& slots, const RkTopoItem* item,
                std::uint32_t physical) {
    const auto found = slots.find(item);
    if (found == slots.end()) {
        return;
    }
    std::vector<std::uint32_t>& held = found->second;
    for (auto it = held.begin(); it != held.end(); ++it) {
        if (*it == physical) {
            held.erase(it);
            break;
        }
    }
    // An item without slots must not stay in the map, since Remove takes the front of whatever
    // list it finds there.
    if (held.empty()) {
        slots.erase(found);
    }
}

}  // namespace

FlaggedItems::FlaggedItems(RkgArray<RkTopoItemReference>&& items, std::uint32_t indexFrom) {
    // The array type has no move: take its storage over.
    const std::uint32_t count = items.size;
    const std::uint32_t slotCount = items.capacity;
    list.Adopt(items.Detach(), count, slotCount);
    // With indexFrom 0 even an empty list is indexed. The form is settled here and does not change
    // as the list shrinks.
    indexed = list.size >= indexFrom;
    if (!indexed) {
        return;
    }
    const std::uint32_t n = list.size;
    alive.assign(n, 1);
    tree.assign(static_cast<std::size_t>(n) + 1, 1);
    tree[0] = 0;
    // Builds the tree in one pass: each node starts with its own 1 and adds its finished sum to
    // its parent, at i plus the lowest set bit of i. For n = 4, nodes 1 to 4 end as 1, 2, 1, 4.
    for (std::uint32_t i = 1; i <= n; ++i) {
        const std::uint32_t j = i + (i & (0u - i));
        if (j <= n) {
            tree[j] += tree[i];
        }
    }
    live = n;
    for (std::uint32_t i = 0; i < n; ++i) {
        slots[list.data[i].item.GetPointer()].push_back(i);
    }
}

std::uint32_t FlaggedItems::Physical(std::uint32_t position) const {
    // The slot of the (position + 1)-th live entry.
    const std::uint32_t n = list.size;
    std::uint32_t step = 1;
    while (step * 2 <= n) {
        step *= 2;
    }
    std::uint32_t at = 0;
    std::uint32_t remaining = position + 1;
    // Descends by halving steps, skipping a block whenever it holds fewer live entries than still
    // needed. With n = 4 and slot 1 dead the nodes are 1, 1, 1, 3. Position 1 needs 2 entries:
    // node 4 has enough, node 2 is skipped with its 1, node 3 has enough, so the answer is slot 2.
    // The position must be below the live count.
    for (; step != 0; step /= 2) {
        if (at + step <= n && tree[at + step] < remaining) {
            at += step;
            remaining -= tree[at];
        }
    }
    return at;
}

// The inverse of Physical: counts the live slots below the given one. In the same example slot 2
// has one live slot before it, so its position is 1.
std::uint32_t FlaggedItems::LiveBefore(std::uint32_t physical) const {
    std::uint32_t sum = 0;
    for (std::uint32_t i = physical; i > 0; i -= i & (0u - i)) {
        sum += tree[i];
    }
    return sum;
}

// The slot must be live, or the unsigned counts would go wrong. Tree nodes are numbered from 1,
// hence physical + 1. The list entry stays in place so that the other slots keep their numbers.
void FlaggedItems::Kill(std::uint32_t physical) {
    alive[physical] = 0;
    --live;
    for (std::uint32_t i = physical + 1; i <= list.size; i += i & (0u - i)) {
        --tree[i];
    }
    ForgetSlot(slots, list.data[physical].item.GetPointer(), physical);
}

RkTopoItem* FlaggedItems::At(std::uint32_t position) const {
    if (position >= Size()) {
        RaiseStrongAssert();
    }
    return list.data[indexed ? Physical(position) : position].item.GetPointer();
}

void FlaggedItems::ClearAt(std::uint32_t position) {
    if (position >= Size()) {
        RaiseStrongAssert();
    }
    if (!indexed) {
        list.data[position].item = nullptr;
        return;
    }
    const std::uint32_t physical = Physical(position);
    // This must come before the item is set to null, because the map entry is found through the
    // old item. Tree and live count are not touched, as a cleared entry still occupies its
    // position.
    ForgetSlot(slots, list.data[physical].item.GetPointer(), physical);
    list.data[physical].item = nullptr;
    slots[nullptr].push_back(physical);
    // Slots of the null item stay in increasing order.
    std::vector<std::uint32_t>& nulls = slots[nullptr];
    // Moves the new slot down to its place, so 3 added to {1, 5, 9} gives {1, 3, 5, 9}. Removing
    // the null item then takes the first cleared entry, as the plain scan does.
    for (std::size_t i = nulls.size() - 1; i > 0 && nulls[i - 1] > nulls[i]; --i) {
        std::swap(nulls[i - 1], nulls[i]);
    }
}

std::int32_t FlaggedItems::Remove(const RkTopoItem* item) {
    if (!indexed) {
        for (std::uint32_t i = 0; i < list.size; ++i) {
            if (list.data[i].item.GetPointer() == item) {
                list.RemoveAt(i);
                return static_cast<std::int32_t>(i);
            }
        }
        return -1;
    }
    const auto found = slots.find(item);
    if (found == slots.end()) {
        return -1;
    }
    // The slot number is copied out because Kill may erase the map entry that found points to.
    const std::uint32_t physical = found->second.front();
    const std::uint32_t position = LiveBefore(physical);
    Kill(physical);
    return static_cast<std::int32_t>(position);
}

void FlaggedItems::RemoveAt(std::uint32_t position) {
    if (position >= Size()) {
        return;
    }
    if (!indexed) {
        list.RemoveAt(position);
        return;
    }
    Kill(Physical(position));
}

const std::unordered_map<const RkCoEdge*, FlaggedItems::ShellUse>* FlaggedItems::ShellUses(
    const RkgArray<RkgCountedPtr<RkShell>>& shells) {
    if (!indexed) {
        return nullptr;
    }
    // The map is built from the shells of the first call; later calls return it without looking at
    // their argument.
    if (!shellUsesBuilt) {
        shellUsesBuilt = true;
        for (std::uint32_t s = 0; s < shells.size; ++s) {
            const RkShell& shell = NonNull(shells.data[s].GetPointer());
            for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
                const RkFace& face = NonNull(shell.Faces().data[f].GetPointer());
                for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
                    const RkLoop& loop = NonNull(face.Loops().data[l].GetPointer());
                    for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
                        const RkCoEdge* const coedge = loop.CoEdges().data[k].GetPointer();
                        const auto inserted = shellUses.emplace(coedge, ShellUse{s, false});
                        // Only a different shell sets the flag. A coedge held by shells 1 and 3
                        // gives {1, true}, one met twice in shell 1 gives {1, false}.
                        if (!inserted.second && inserted.first->second.first != s) {
                            inserted.first->second.several = true;
                        }
                    }
                }
            }
        }
    }
    return &shellUses;
}

const std::unordered_map<const RkCoEdge*, std::uint32_t>* FlaggedItems::FaceIndices(const RkShell& shell) {
    if (!indexed) {
        return nullptr;
    }
    const auto found = faceIndices.find(&shell);
    if (found != faceIndices.end()) {
        return &found->second;
    }
    // One map is kept per shell address and not refreshed when the shell changes. Adding maps for
    // other shells leaves returned pointers valid, because unordered_map does not move its
    // elements.
    std::unordered_map<const RkCoEdge*, std::uint32_t>& map = faceIndices[&shell];
    for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
        const RkFace& face = NonNull(shell.Faces().data[f].GetPointer());
        for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
            const RkLoop& loop = NonNull(face.Loops().data[l].GetPointer());
            for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
                // The first face holding it, as the shell's own search finds.
                map.emplace(loop.CoEdges().data[k].GetPointer(), f);
            }
        }
    }
    return &map;
}

}  // namespace palvex::detail
