// The feature-based source entity of a representation item: the record itself
// lives with the item, but only the legacy floor knows the entity's class.

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkPHasAttribute.h"
#include "base/RkTypeIds.h"
#include "geometry/RkRepresentationItem.h"
#include "legacy/RkOldFeatureBasedEntity.h"

std::uint32_t RkRepresentationItem::SetSourceEntity(RkOldFeatureBasedEntity* entity) {
    return RecordSourceEntity(entity);
}

RkOldFeatureBasedEntity* RkRepresentationItem::GetSourceFeatureEntity() const {
    return static_cast<RkOldFeatureBasedEntity*>(SourceEntityOfKind(kRkOldFeatureBasedEntityType));
}

RkOldFeatureBasedEntity* RkRepresentationItem::TakeSourceFeatureEntity() {
    // Only a feature-based entity is taken: anything else would be dropped
    // from the record with no owner left.
    RkPHasAttribute* entry = palvex::detail::SourceEntry(*this);
    if (entry == nullptr || GetSourceFeatureEntity() == nullptr) {
        return nullptr;
    }
    RkgCountedObjectWithType* const taken = entry->TakeValue();
    RemoveAdditionalData(kRkRepresentationItemPrivateKey);
    return static_cast<RkOldFeatureBasedEntity*>(taken);
}
