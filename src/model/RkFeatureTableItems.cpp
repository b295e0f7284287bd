/*
 * Flattens a list of items into a list of distinct ones and records, for each input item, where
 * its parts ended up. Sets of both kinds are replaced by the members they name. A
 * pointer-to-position map kept beside the output list decides whether an item is new.
 */
#include "model/RkFeatureTableItems.h"

#include <unordered_map>

#include "base/RkTypeIds.h"
#include "geometry/RkSet.h"
#include "model/RkGeometricSet.h"

namespace {

// One lookup per item however long the lists grow.
class UniqueItems {
public:
    // Items already in the list keep their positions; for a duplicate the first position counts,
    // as emplace does not overwrite.
    explicit UniqueItems(RkgArray<RkgCountedPtr<RkRepresentationItem>>& unique) : unique(unique) {
        for (std::uint32_t i = 0; i < unique.size; ++i) {
            positions.emplace(unique.data[i].GetPointer(), i);
        }
    }

    std::uint32_t PositionOf(const RkgCountedPtr<RkRepresentationItem>& item) {
        // The size before appending is the index a new item will get; for a known item emplace
        // ignores it and returns the stored position.
        const auto [entry, added] = positions.emplace(item.GetPointer(), unique.size);
        if (added) {
            unique.Append(item);
        }
        return entry->second;
    }

private:
    // The caller's own list: while this object lives, only PositionOf may append to it, or the map
    // falls out of step.
    RkgArray<RkgCountedPtr<RkRepresentationItem>>& unique;
    std::unordered_map<const RkRepresentationItem*, std::uint32_t> positions;
};

}  // namespace

// For items A, a set of B and A, and null, with an empty unique list, the result is A, B and the
// positions are {0}, {1, 0} and {}.
void CollectUniqueItems(const RkgArray<RkgCountedPtr<RkRepresentationItem>>& items,
                        RkgArray<RkgCountedPtr<RkRepresentationItem>>& unique,
                        RkgArray<RkgArray<std::uint32_t>>& positions) {
    UniqueItems known(unique);
    positions.Reserve(positions.size + items.size);
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkgArray<std::uint32_t> itemPositions;
        RkRepresentationItem* const item = items.data[i].GetPointer();
        // A geometric set read through the native factory arrives as the set
        // that stands for it: both name their members.
        const bool geometricSet = item != nullptr && item->IsOfType(kRkGeometricSetType);
        if (geometricSet || (item != nullptr && item->IsOfType(kRkSetType))) {
            RkgArray<RkgCountedPtr<RkRepresentationItem>> members;
            if (geometricSet) {
                static_cast<RkGeometricSet*>(item)->GetElements(members);
            } else {
                static_cast<RkSet*>(item)->GetElements(members);
            }
            for (std::uint32_t m = 0; m < members.size; ++m) {
                if (members.data[m].GetPointer() != nullptr) {
                    itemPositions.Append(known.PositionOf(members.data[m]));
                }
            }
        } else if (item != nullptr) {
            itemPositions.Append(known.PositionOf(items.data[i]));
        }
        // Appended even when empty, so the new entries match the items one to one.
        positions.Append(itemPositions);
    }
}
