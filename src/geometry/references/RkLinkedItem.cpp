/*
 * Implements the links that lead from a holder to a target, possibly through further links. Linked
 * entity and data are counted references, while the target is a raw pointer. A father registered
 * through SetTargetWithFather has to be moved whenever the target changes.
 */
#include "geometry/references/RkLinkedItem.h"

#include "base/RkCyclicReferenceFathers.h"
#include "base/RkTypeIds.h"
#include "base/util/RkWalkDepth.h"

RkLinkedItemData::~RkLinkedItemData() = default;

RKG_DEFINE_KIND(RkLinkedItemData, kRkLinkedItemDataType)

RkLinkedItem::~RkLinkedItem() {
    linkedEntity.Release();
    target = nullptr;
    data.Release();
}

RKG_DEFINE_KIND(RkLinkedItem, kRkLinkedItemType)

void RkLinkedItem::SetTargetWithFather(RkMemoryManageableObject* entity, RkPRCAllBase* father) {
    if (target != nullptr) {
        RemoveCyclicReferenceFather(target, father);
    }
    target = entity;
    if (target != nullptr) {
        AddCyclicReferenceFather(target, father);
    }
}

// If link A holds link B and B holds a markup, the walk stops at B and returns B's target; A's own
// target is not consulted. The result may be null.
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

RKG_DEFINE_KIND(RkProductRelationshipItem, kRkProductRelationshipItemType)
