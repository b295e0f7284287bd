#include "legacy/RkOldFeatureBasedEntity.h"

#include <array>

#include "base/RkTypeIds.h"
#include "base/util/RkCountedListRemoval.h"

namespace {

constexpr std::uint32_t kAbsent = 0xFFFFFFFF;

// Legacy solids and surface models, B-rep models, points, curves, legacy
// surfaces, coordinate systems, geometric sets and sets.
constexpr std::array<std::uint32_t, 9> kAcceptedKinds{1000025, 1000027, 1000065, 1000051, 1000052,
                                                     1000053, 1000062, 1000054, 1000067};

}  // namespace

RkOldFeatureBasedEntity::RkOldFeatureBasedEntity(const RkOldFeatureBasedEntity& other)
    : RkRepresentationItem(other),
      resultItems(other.resultItems),
      referenceItems(other.referenceItems),
      auxiliary(other.auxiliary) {}

RkOldFeatureBasedEntity::~RkOldFeatureBasedEntity() = default;

std::uint32_t RkOldFeatureBasedEntity::GetType() const { return kRkOldFeatureBasedEntityType; }

bool RkOldFeatureBasedEntity::IsOfType(std::uint32_t type) const {
    return type == kRkOldFeatureBasedEntityType || RkRepresentationItem::IsOfType(type);
}

std::uint32_t RkOldFeatureBasedEntity::GetPRCType() const { return 239; }

RkRepresentationItem* RkOldFeatureBasedEntity::Clone() const { return new RkOldFeatureBasedEntity(*this); }

RkRepresentationItem* RkOldFeatureBasedEntity::ShallowCopy() const {
    auto* copy = new RkOldFeatureBasedEntity();
    if (copy != nullptr) {
        CopyItemSettings(*copy, *this);
    }
    return copy;
}

bool RkOldFeatureBasedEntity::IsAcceptedResultItem(const RkRepresentationItem* item) {
    if (item == nullptr) {
        return false;
    }
    for (const std::uint32_t kind : kAcceptedKinds) {
        if (item->IsOfType(kind)) {
            return true;
        }
    }
    return false;
}

std::uint32_t RkOldFeatureBasedEntity::AddResultItem(const RkgCountedPtr<RkRepresentationItem>& item,
                                                     std::uint32_t* fromReferences) {
    if (fromReferences != nullptr) {
        *fromReferences = kAbsent;
    }
    if (!IsAcceptedResultItem(item.GetPointer())) {
        return kAbsent;
    }
    const std::uint32_t former = palvex::detail::RemoveCountedPtr(referenceItems, item.GetPointer());
    if (fromReferences != nullptr) {
        *fromReferences = former;
    }
    const std::int32_t found = resultItems.Find(item);
    if (found >= 0) {
        return static_cast<std::uint32_t>(found);
    }
    return resultItems.Append(item);
}

std::uint32_t RkOldFeatureBasedEntity::AddReferenceItem(const RkgCountedPtr<RkRepresentationItem>& item,
                                                        std::uint8_t* inReferences) {
    if (inReferences != nullptr) {
        *inReferences = 1;
    }
    if (!IsAcceptedResultItem(item.GetPointer())) {
        return kAbsent;
    }
    if (const std::int32_t result = resultItems.Find(item); result >= 0) {
        if (inReferences != nullptr) {
            *inReferences = 0;
        }
        return static_cast<std::uint32_t>(result);
    }
    if (const std::int32_t found = referenceItems.Find(item); found >= 0) {
        return static_cast<std::uint32_t>(found);
    }
    return referenceItems.Append(item);
}

std::uint32_t RkOldFeatureBasedEntity::AddFeature(RkFeatureParameter* feature) {
    if (feature == nullptr || feature->GetReferenceCount() != 0) {
        return kAbsent;
    }
    // An owned-pointer array copies nothing in: an empty slot first.
    const std::uint32_t index = featureParameters.Append(RkgOwnedPtr<RkFeatureParameter>());
    featureParameters.data[index] = feature;
    return index;
}

std::uint32_t RkOldFeatureBasedEntity::RemoveRepresentationItem(const RkgCountedPtr<RkRepresentationItem>& /*item*/,
                                                                std::uint8_t /*flag*/) {
    // Without a feature tree nothing can outlive the item.
    return featureParameters.size == 0 ? 1 : 0;
}
