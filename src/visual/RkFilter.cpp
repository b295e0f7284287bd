#include "visual/RkFilter.h"

#include "base/RkTypeIds.h"

namespace {

constexpr std::uint32_t kFilterPRCType = 320;

}  // namespace

RkFilterItem::~RkFilterItem() = default;

std::uint32_t RkFilterItem::GetType() const { return kRkFilterItemType; }

bool RkFilterItem::IsOfType(std::uint32_t type) const {
    return type == kRkFilterItemType || RkMemoryManageableObject::IsOfType(type);
}

RkColorFilterItem::~RkColorFilterItem() = default;

std::uint32_t RkColorFilterItem::GetType() const { return kRkColorFilterItemType; }

bool RkColorFilterItem::IsOfType(std::uint32_t type) const {
    return type == kRkColorFilterItemType || RkFilterItem::IsOfType(type);
}

RkLayerFilterItem::~RkLayerFilterItem() = default;

std::uint32_t RkLayerFilterItem::GetType() const { return kRkLayerFilterItemType; }

bool RkLayerFilterItem::IsOfType(std::uint32_t type) const {
    return type == kRkLayerFilterItemType || RkFilterItem::IsOfType(type);
}

RkTypeFilterItem::~RkTypeFilterItem() = default;

std::uint32_t RkTypeFilterItem::GetType() const { return kRkTypeFilterItemType; }

bool RkTypeFilterItem::IsOfType(std::uint32_t type) const {
    return type == kRkTypeFilterItemType || RkFilterItem::IsOfType(type);
}

// The coordinate system is a table entry that outlives the reference; the
// copy keeps it, so the entity stays in its frame.
RkEntityFilterItem::RkEntityFilterItem(const RkEntityFilterItem& other) : RkFilterItem(other) {
    entities.Reserve(other.entities.capacity);
    for (std::uint32_t i = 0; i < other.entities.size; ++i) {
        const RkStepEntityReference& source = *other.entities.data[i].Get();
        entities.Append(RkgCountedPtr<RkStepEntityReference>(new RkStepEntityReference(source)));
    }
}

RkEntityFilterItem::~RkEntityFilterItem() = default;

std::uint32_t RkEntityFilterItem::GetType() const { return kRkEntityFilterItemType; }

bool RkEntityFilterItem::IsOfType(std::uint32_t type) const {
    return type == kRkEntityFilterItemType || RkFilterItem::IsOfType(type);
}

RkFilter::~RkFilter() = default;

std::uint32_t RkFilter::GetType() const { return kRkFilterType; }

bool RkFilter::IsOfType(std::uint32_t type) const { return type == kRkFilterType || RkPRCBase::IsOfType(type); }

std::uint32_t RkFilter::GetPRCType() const { return kFilterPRCType; }
