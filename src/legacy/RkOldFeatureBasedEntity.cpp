#include "legacy/RkOldFeatureBasedEntity.h"

#include "base/RkTypeIds.h"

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
