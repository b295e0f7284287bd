#include "geometry/references/RkLinkedItem.h"

#include "base/RkCyclicReferenceFathers.h"
#include "base/RkTypeIds.h"
#include "base/util/RkWalkDepth.h"

RkLinkedItemData::~RkLinkedItemData() = default;

std::uint32_t RkLinkedItemData::GetType() const { return kRkLinkedItemDataType; }

bool RkLinkedItemData::IsOfType(std::uint32_t type) const {
    return type == kRkLinkedItemDataType || RkStep::IsOfType(type);
}

RkLinkedItem::~RkLinkedItem() {
    linkedEntity.Release();
    target = nullptr;
    data.Release();
}

std::uint32_t RkLinkedItem::GetType() const { return kRkLinkedItemType; }

bool RkLinkedItem::IsOfType(std::uint32_t type) const {
    return type == kRkLinkedItemType || RkMemoryManageableObject::IsOfType(type);
}

void RkLinkedItem::SetTargetWithFather(RkMemoryManageableObject* entity, RkPRCAllBase* father) {
    if (target != nullptr) {
        RemoveCyclicReferenceFather(target, father);
    }
    target = entity;
    if (target != nullptr) {
        AddCyclicReferenceFather(target, father);
    }
}

RkMemoryManageableObject* RkLinkedItem::GetFinalTarget() const {
    const RkLinkedItem* link = this;
    // A closed chain runs into the bound like an over-long one.
    for (std::uint32_t depth = 0;; ++depth) {
        palvex::detail::CheckWalkDepth(depth);
        RkMemoryManageableObject* const next = link->GetLinkedEntity();
        if (next == nullptr || !next->IsOfType(kRkLinkedItemType)) {
            return link->GetTarget();
        }
        link = static_cast<const RkLinkedItem*>(next);
    }
}

RkProductRelationshipItem::~RkProductRelationshipItem() = default;

std::uint32_t RkProductRelationshipItem::GetType() const { return kRkProductRelationshipItemType; }

bool RkProductRelationshipItem::IsOfType(std::uint32_t type) const {
    return type == kRkProductRelationshipItemType || RkLinkedItem::IsOfType(type);
}
