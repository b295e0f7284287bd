/*
 * Implements a set of counted items and the recursive walks over it. Each public walk starts a
 * private one at depth 0, which treats nested sets itself and passes every other member to that
 * member's own virtual method. The depth travels along as an argument, so that a set containing
 * itself is stopped by the bound. Adding a member also invalidates the cached box.
 */
#include "geometry/RkSet.h"

#include "base/RkTypeIds.h"
#include "base/util/DeferredReleases.h"
#include "base/util/RkWalkDepth.h"
#include "base/hooks/RkWriterEntries.h"

namespace {

constexpr std::uint32_t kSetPRCType = 239;

RkSet* AsSet(RkRepresentationItem& item) { return item.IsOfType(kRkSetType) ? static_cast<RkSet*>(&item) : nullptr; }

}  // namespace

RkSet::RkSet(const RkSet& other)
    : RkRepresentationItem(other),
      items(other.items),
      boxComputed(other.boxComputed),
      boundingBox(other.boundingBox),
      sourceType(other.sourceType) {}

// With A holding B and B holding C, destroying A defers B. Releasing B then only defers C to the
// same list, and the outer drain picks it up.
RkSet::~RkSet() {
    // Sets nested to any depth are released by the outermost destruction.
    auto& pending = palvex::detail::DeferredReleases<RkRepresentationItem>::OfThisThread();
    for (std::uint32_t i = 0; i < items.size; ++i) {
        pending.Defer(items.data[i]);
    }
    items.size = 0;
    pending.DrainUnlessNested();
}

RKG_DEFINE_KIND(RkSet, kRkSetType)

std::uint32_t RkSet::GetPRCType() const { return kSetPRCType; }

std::uint32_t RkSet::GetBrepModels(RkgArray<RkBrepModel*>& models) {
    models.Clear();
    return GatherBrepModels(models, 0);
}

std::uint32_t RkSet::GatherBrepModels(RkgArray<RkBrepModel*>& models, std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    // Models pass through this array because GetBrepModels, as implemented here, empties the one
    // it is given. Handing over models directly could lose what earlier members added.
    RkgArray<RkBrepModel*> found;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkRepresentationItem* const member = items[static_cast<std::int32_t>(i)].Get();
        if (RkSet* const nested = AsSet(*member)) {
            // Calling the public GetBrepModels here would restart the depth at 0, and a cycle
            // would never reach the bound.
            nested->GatherBrepModels(models, depth + 1);
            continue;
        }
        member->GetBrepModels(found);
        models.AppendArray(found);
    }
    return 0;
}

// Counts direct members only: a nested set adds 1, whatever it holds.
std::uint32_t RkSet::EntityCount() const { return items.size; }

std::uint32_t RkSet::TessellatedEntityCount() const { return items.size; }

RKG_DEFINE_CLONE(RkSet, RkRepresentationItem)

RkRepresentationItem* RkSet::ShallowCopy() const { return new RkSet(*this); }

std::uint32_t RkSet::CollectItems(RkgArray<RkRepresentationItem*>& collected) {
    GatherItems(collected, 0);
    return 0;
}

void RkSet::GatherItems(RkgArray<RkRepresentationItem*>& collected, std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    // The set goes before its members, so S holding a plain item a and a set T with b gives S, a,
    // T, b. Earlier contents of the array are kept, unlike in GetBrepModels.
    collected.Append(this);
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkRepresentationItem* const member = items[static_cast<std::int32_t>(i)].Get();
        if (RkSet* const nested = AsSet(*member)) {
            nested->GatherItems(collected, depth + 1);
            continue;
        }
        member->CollectItems(collected);
    }
}

std::uint32_t RkSet::AddItem(RkRepresentationItem* item) {
    if (item == nullptr) {
        return 0;
    }
    for (std::uint32_t i = 0; i < items.size; ++i) {
        // Compares addresses among direct members only. Equal but distinct objects are both kept,
        // and so is an item that a nested set already holds.
        if (items[static_cast<std::int32_t>(i)].GetPointer() == item) {
            return 0;
        }
    }
    items.Append(RkgCountedPtr<RkRepresentationItem>(item));
    // The cached box no longer covers every member.
    boxComputed = 0;
    return 0;
}

std::uint32_t RkSet::Write(void* argument) { return CallWriterEntry(kRkSetWriter, this, argument); }
