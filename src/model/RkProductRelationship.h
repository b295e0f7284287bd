#pragma once
// The link from a product definition to a son definition: placement, filter,
// behaviour flag and two lists of links kept in address order so that
// membership is a binary search.
// Members on other floors (see docs/layout.md): serialization/product.

#include <algorithm>
#include <cstdint>
#include <functional>

#include "base/util/RkCountedArrayRemoval.h"
#include "base/RkStep.h"
#include "geometry/RkTransformation3d.h"
#include "visual/RkFilter.h"
#include "geometry/references/RkLinkedItem.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgOwnedPtr.h"

namespace palvex::detail {

// Counted pointers in ascending address order, without duplicates. An
// unsorted append marks the list; every search sorts a marked list first, so
// a search never misses an entry that is there.
template <class T>
class AddressSortedList {
public:
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFF;

    const RkgArray<RkgCountedPtr<T>>& Entries() const noexcept { return entries; }
    bool IsMarkedUnsorted() const noexcept { return unsorted; }

    // An entry already present is not added again.
    void Add(T* object) {
        SortIfMarked();
        const std::uint32_t at = LowerBound(object);
        if (at < entries.size && entries.data[at].GetPointer() == object) {
            return;
        }
        entries.InsertAt(at, RkgCountedPtr<T>(object));
    }
    void AddUnsorted(T* object) {
        entries.Append(RkgCountedPtr<T>(object));
        unsorted = true;
    }
    // Releases and removes the entry; nothing for an absent object.
    void Remove(const T* object) {
        const std::uint32_t at = Find(object);
        if (at != kAbsent) {
            palvex::detail::RemoveCountedPtrAt(entries, at);
        }
    }
    std::uint32_t Find(const T* object) {
        SortIfMarked();
        const std::uint32_t at = LowerBound(object);
        if (at < entries.size && entries.data[at].GetPointer() == object) {
            return at;
        }
        return kAbsent;
    }
    void Sort() {
        if (entries.size != 0) {
            std::sort(entries.data, entries.data + entries.size, &Precedes);
        }
        unsorted = false;
    }

private:
    static bool Precedes(const RkgCountedPtr<T>& a, const RkgCountedPtr<T>& b) {
        return std::less<const void*>()(a.GetPointer(), b.GetPointer());
    }
    void SortIfMarked() {
        if (unsorted) {
            Sort();
        }
    }
    std::uint32_t LowerBound(const T* object) const {
        const RkgCountedPtr<T>* const first = entries.data;
        const RkgCountedPtr<T>* const last = first + entries.size;
        const RkgCountedPtr<T>* const found =
            std::lower_bound(first, last, object, [](const RkgCountedPtr<T>& entry, const T* value) {
                return std::less<const void*>()(entry.GetPointer(), value);
            });
        return static_cast<std::uint32_t>(found - first);
    }

    RkgArray<RkgCountedPtr<T>> entries;
    bool unsorted = false;
};

}  // namespace palvex::detail

// The related (son) definition is held as an RkStep: product definitions
// include this header for their son lists, so the member cannot name their
// class; RkProductDefinition narrows it.
class PALVEX_API RkProductRelationship : public RkStep {
public:
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFF;

    RkProductRelationship() noexcept = default;
    // The definition is shared; placement and filter are adopted when no one
    // holds them, copied otherwise; either may be null.
    RkProductRelationship(const RkgCountedPtr<RkStep>& relatedDefinition, RkCartesianTransformation3d* placement,
                          RkFilter* filter);
    RkProductRelationship(const RkProductRelationship&) = delete;
    RkProductRelationship& operator=(const RkProductRelationship&) = delete;
    // The related definition first, then the markup links, the items, the
    // filter, the placement.
    ~RkProductRelationship() override;

    // Slot 1: 1000046; slot 2: 1000046, 1000041, 1000040.
    RKG_KIND(RkStep);
    // Slot 17: the relationship writer's entry; 0xFFFFFFFF while none is bound.
    std::uint32_t Write(void* argument) override;
    // The native record: the definition by its position in the bound model
    // file, placement, filter and the two link lists, gated by version.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    RkStep* GetRelatedDefinition() const noexcept { return relatedDefinition.GetPointer(); }
    void SetRelatedDefinition(RkStep* definition) { relatedDefinition = definition; }
    RkCartesianTransformation3d* GetPlacement() const noexcept { return placement.Get(); }
    void SetPlacement(RkCartesianTransformation3d* newPlacement) { placement = newPlacement; }
    RkFilter* GetFilter() const noexcept { return filter.Get(); }
    // The same filter does nothing; a shared one is copied; null clears.
    void SetFilter(RkFilter* newFilter) { filter = newFilter; }

    void SetBehaviourFlag(bool on) noexcept;
    bool GetBehaviourFlag() const noexcept { return (flags & kBehaviourBit) != 0; }
    std::uint8_t GetFlags() const noexcept { return flags; }

    // Relationship items.
    const RkgArray<RkgCountedPtr<RkProductRelationshipItem>>& Items() const noexcept { return items.Entries(); }
    void AddItem(const RkgCountedPtr<RkProductRelationshipItem>& item) { items.Add(item.GetPointer()); }
    // The relationship readers' name for AddItem.
    void AddRelationshipItem(const RkgCountedPtr<RkProductRelationshipItem>& item) { AddItem(item); }
    void AddItemUnsorted(const RkgCountedPtr<RkProductRelationshipItem>& item) { items.AddUnsorted(item.GetPointer()); }
    void RemoveItem(const RkgCountedPtr<RkProductRelationshipItem>& item) { items.Remove(item.GetPointer()); }
    std::uint32_t FindItem(const RkgCountedPtr<RkProductRelationshipItem>& item) { return items.Find(item.GetPointer()); }

    // Markup links: old-style markup links or relationship items.
    const RkgArray<RkgCountedPtr<RkLinkedItem>>& LinkedItems() const noexcept { return linkedItems.Entries(); }
    void AddLinkedItem(const RkgCountedPtr<RkLinkedItem>& item) { linkedItems.Add(item.GetPointer()); }
    void AddLinkedItemUnsorted(const RkgCountedPtr<RkLinkedItem>& item) { linkedItems.AddUnsorted(item.GetPointer()); }
    void RemoveLinkedItem(const RkgCountedPtr<RkLinkedItem>& item) { linkedItems.Remove(item.GetPointer()); }
    std::uint32_t FindLinkedItem(const RkgCountedPtr<RkLinkedItem>& item) { return linkedItems.Find(item.GetPointer()); }

    // Both lists in ascending address order; clears their unsorted marks.
    void SortItems();

private:
    static constexpr std::uint8_t kBehaviourBit = 0x01;

    RkgCountedPtr<RkStep> relatedDefinition;
    RkgOwnedPtr<RkCartesianTransformation3d> placement;
    RkgOwnedPtr<RkFilter> filter;
    palvex::detail::AddressSortedList<RkProductRelationshipItem> items;
    palvex::detail::AddressSortedList<RkLinkedItem> linkedItems;
    std::uint8_t flags = 0;
};
