/*
 * Gives the filter and its criteria their run-time kinds, and copies the entity criterion by
 * making new reference objects. The defaulted copy of RkFilter goes through that constructor, so a
 * copied filter holds its own references as well.
 */
#include "visual/RkFilter.h"

#include "base/RkTypeIds.h"

namespace {

constexpr std::uint32_t kFilterPRCType = 320;

}  // namespace

RkFilterItem::~RkFilterItem() = default;

RKG_DEFINE_KIND(RkFilterItem, kRkFilterItemType)

RkColorFilterItem::~RkColorFilterItem() = default;

RKG_DEFINE_KIND(RkColorFilterItem, kRkColorFilterItemType)

RkLayerFilterItem::~RkLayerFilterItem() = default;

RKG_DEFINE_KIND(RkLayerFilterItem, kRkLayerFilterItemType)

RkTypeFilterItem::~RkTypeFilterItem() = default;

RKG_DEFINE_KIND(RkTypeFilterItem, kRkTypeFilterItemType)

// The coordinate system is a table entry that outlives the reference; the
// copy keeps it, so the entity stays in its frame.
RkEntityFilterItem::RkEntityFilterItem(const RkEntityFilterItem& other) : RkFilterItem(other) {
    entities.Reserve(other.entities.capacity);
    for (std::uint32_t i = 0; i < other.entities.size; ++i) {
        const RkStepEntityReference& source = *other.entities.data[i].Get();
        // Appending the source's pointer instead would leave both filters holding one reference
        // object, and a change made to it through one would show in the other.
        entities.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(source)));
    }
}

RkEntityFilterItem::~RkEntityFilterItem() = default;

RKG_DEFINE_KIND(RkEntityFilterItem, kRkEntityFilterItemType)

RkFilter::~RkFilter() = default;

RKG_DEFINE_KIND(RkFilter, kRkFilterType)

std::uint32_t RkFilter::GetPRCType() const { return kFilterPRCType; }
